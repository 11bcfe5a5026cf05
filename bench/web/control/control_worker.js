// SPDX-License-Identifier: GPL-2.0-or-later
// The control's worker: two different pictures put on the canvas in turn, one at each refresh.
'use strict';
onmessage = (e) => {
  const canvas = e.data;
  const context = canvas.getContext('2d', {alpha: false});
  const pictures = [0, 1].map((k) => {
    const image = new ImageData(canvas.width, canvas.height);
    const pixels = new Uint32Array(image.data.buffer);
    for (let i = 0; i < pixels.length; ++i) pixels[i] = 0xff000000 | (Math.imul(i + k * 7, 2654435761) >>> 8);
    return image;
  });
  let n = 0;
  const draw = () => {
    n += 1;
    context.putImageData(pictures[n & 1], 0, 0);
    requestAnimationFrame(draw);
  };
  requestAnimationFrame(draw);
};
