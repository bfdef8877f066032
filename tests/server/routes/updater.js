'use strict';
// Installer downloads for the self-updater: a well-formed file, one cut short of its
// announced length, one without a length, an error page sent as a success, a missing one.

const fs = require('fs');
const path = require('path');

module.exports = function (ctx) {
  const installer = () => fs.readFileSync(path.join(ctx.fixturesDir, 'updater', 'Tandiro-Setup.exe'));
  const page = () => fs.readFileSync(path.join(ctx.fixturesDir, 'updater', 'error-page.html'));

  ctx.app.get('/downloads/Tandiro-Setup.exe', (_req, res) => {
    res.status(200).type('application/octet-stream').send(installer());
  });

  // Announces 500 bytes, sends 400 and hangs up.
  ctx.app.get('/downloads/short.exe', (_req, res) => {
    const bytes = installer().subarray(0, 400);
    res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': '500' });
    res.write(bytes, () => res.socket.end());
  });

  // Chunked: the client never learns the total size.
  ctx.app.get('/downloads/unsized.exe', (_req, res) => {
    const bytes = installer();
    res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
    res.write(bytes.subarray(0, 1000));
    setTimeout(() => res.end(bytes.subarray(1000)), 20);
  });

  ctx.app.get('/downloads/error-page.exe', (_req, res) => {
    res.status(200).type('text/html').send(page());
  });

  ctx.app.get('/downloads/missing.exe', (_req, res) => {
    res.status(404).type('text/plain').send('Not found');
  });
};
