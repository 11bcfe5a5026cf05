// SPDX-License-Identifier: GPL-2.0-or-later
// A static file server for the site folder on 127.0.0.1 (scripts/serve-web and the browser
// tests): `node static_server.js FOLDER [PORT]` prints the URL it serves on (port 0: a free one).
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png', '.json': 'application/json',
};

function serve(root, port) {
  root = path.resolve(root);
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch (e) {
      res.writeHead(400).end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.resolve(root, '.' + name);
    // Nothing outside the folder, whatever the request's dots and slashes say.
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404, {'Content-Type': 'text/plain'}).end('not found\n');
        return;
      }
      // Any site may embed the player: module scripts and worklets from another origin are
      // fetched with CORS.
      res.writeHead(200, {'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
                          'Cache-Control': 'no-cache', 'Access-Control-Allow-Origin': '*'});
      res.end(data);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

module.exports = {serve};

if (require.main === module) {
  const root = process.argv[2];
  const port = Number(process.argv[3] || 0);
  if (!root || !fs.existsSync(path.join(root, 'index.html'))) {
    console.error('usage: static_server.js SITE_FOLDER [PORT] (the folder holds index.html)');
    process.exit(2);
  }
  serve(root, port).then((server) => {
    console.log('Serving ' + path.resolve(root) + ' at http://127.0.0.1:' + server.address().port + '/');
  }, (err) => {
    console.error('static_server: ' + err.message);
    process.exit(1);
  });
}
