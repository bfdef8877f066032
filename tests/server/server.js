'use strict';
// Local stand-in for the Tandiro server: the JSON API below /api/ (express) and the
// realtime connection (socket.io) on one origin. Every file in routes/ adds its own
// endpoints; replies that come from fixtures are sent byte for byte.

const fs = require('fs');
const http = require('http');
const path = require('path');
const express = require('express');
const { Server } = require('socket.io');

function parseArgs(argv) {
  const args = { host: '127.0.0.1', port: 0, readyFile: '', pingInterval: 25000, pingTimeout: 20000 };
  for (let i = 2; i < argv.length; i += 1) {
    const key = argv[i];
    const value = argv[i + 1];
    if (key === '--host') { args.host = value; i += 1; }
    else if (key === '--port') { args.port = Number(value); i += 1; }
    else if (key === '--ready-file') { args.readyFile = value; i += 1; }
    else if (key === '--ping-interval') { args.pingInterval = Number(value); i += 1; }
    else if (key === '--ping-timeout') { args.pingTimeout = Number(value); i += 1; }
    else if (key === '--refuse-first') { args.refuseFirst = Number(value); i += 1; }
    else if (key === '--demo') { args.demo = true; }
    // The demo's clock starts at this ISO time instead of now (and runs on from there).
    else if (key === '--demo-now') { args.demoNow = value; i += 1; }
    // The demo keeps its day in this file and goes on from it when started again.
    else if (key === '--demo-store') { args.demoStore = value; i += 1; }
  }
  return args;
}

const FIXTURES = path.resolve(__dirname, '..', 'fixtures');

// Sends a fixture file unchanged (Node's JSON writer would turn 18.0 into 18).
function sendFixture(res, relativePath, status = 200) {
  const file = path.resolve(FIXTURES, relativePath);
  if (!file.startsWith(FIXTURES + path.sep)) {
    res.status(400).json({ status: false, message: 'Bad fixture path' });
    return;
  }
  fs.readFile(file, (err, bytes) => {
    if (err) {
      res.status(404).json({ status: false, message: `No fixture ${relativePath}` });
      return;
    }
    res.status(status).type('application/json').send(bytes);
  });
}

function createServer(options) {
  const app = express();
  // Keep the raw body beside the parsed one, so tests can check what arrived.
  app.use(express.json({ limit: '20mb', verify: (req, _res, buf) => { req.rawBody = buf; } }));
  app.use(express.urlencoded({ extended: true }));

  const server = http.createServer(app);
  const io = new Server(server, {
    path: '/socket.io/',
    transports: ['websocket'],
    pingInterval: options.pingInterval,
    pingTimeout: options.pingTimeout,
  });

  // Shared by the route files: the last requests seen, and helpers.
  const ctx = { app, io, server, options, sendFixture, fixturesDir: FIXTURES, state: {} };

  app.get('/api/test/ping', (_req, res) => res.json({ status: true, message: 'pong' }));
  // Before every route: faults take a request before its route does (faults.js).
  require('./faults')(ctx);

  const routesDir = path.join(__dirname, 'routes');
  for (const file of fs.readdirSync(routesDir).filter((f) => f.endsWith('.js')).sort()) {
    require(path.join(routesDir, file))(ctx);
  }

  app.use('/api', (_req, res) => res.status(404).json({ status: false, message: 'Not found' }));
  return ctx;
}

if (require.main === module) {
  const options = parseArgs(process.argv);
  const ctx = createServer(options);
  ctx.server.on('error', (err) => {
    console.error(`test server: ${err.message}`);
    process.exit(1);
  });
  ctx.server.listen(options.port, options.host, () => {
    const { port } = ctx.server.address();
    const origin = `http://${options.host}:${port}/`;
    console.log(`test server listening on ${origin}`);
    if (options.readyFile) {
      fs.writeFileSync(options.readyFile, origin);
    }
  });
  const stop = () => { ctx.io.close(); ctx.server.close(() => process.exit(0)); setTimeout(() => process.exit(0), 500).unref(); };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
}

module.exports = { createServer, sendFixture };
