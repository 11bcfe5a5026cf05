// The worker's side of the page: the program's name from the worker's (new Worker(url, {name})),
// and the page's messages (keys, focus loss, the gate passed) handed to the host's input, waking
// its sleep.
Module['arguments'] = [self.name];
Module['print'] = function(text) { console.log(text); };
Module['printErr'] = function(text) { console.warn(text); };

Module.kelvraPending = [];

Module.kelvraDeliver = function(m) {
  var input = Module.kelvraInput;
  if (m.type === 'key') {
    // The page's stamp on the worker's clock: both count from their own time origin.
    var at = m.t + m.origin - performance.timeOrigin;
    Module.ccall('web_key_event', null, ['number', 'string', 'string', 'number', 'number', 'number'],
                 [input, m.code, m.key, m.mods, m.down ? 1 : 0, performance.now() - at]);
  } else if (m.type === 'blur') {
    Module._web_release_keys(input);
  } else if (m.type === 'start') {
    Module._web_start(input);
  }
};

self.onmessage = function(e) {
  if (!Module.kelvraInput) {
    Module.kelvraPending.push(e.data);
    return;
  }
  Module.kelvraDeliver(e.data);
  if (Module.kelvraWake) Module.kelvraWake();
};

Module.kelvraFlush = function() {
  var pending = Module.kelvraPending;
  Module.kelvraPending = [];
  pending.forEach(Module.kelvraDeliver);
};
