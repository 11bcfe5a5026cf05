# Asset conversion rules: filled in with the asset pipeline.
