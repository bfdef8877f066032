'use strict';
// The fault modes: each takes the next write of its route for one caller and does to it
// what a shop's Wi-Fi does, and the server counts the writes it applied.
// Usage: node --test faults_test.js

const assert = require('assert/strict');
const http = require('http');
const { describe, test, before, after } = require('node:test');
const { createServer } = require('./server');

const TOKEN = 'fault-token';

function listen() {
  const ctx = createServer({ host: '127.0.0.1', port: 0, pingInterval: 25000, pingTimeout: 20000, demo: true,
    demoNow: '2026-12-17T06:30:00.000Z' });
  return new Promise((resolve) => {
    ctx.server.listen(0, '127.0.0.1', () => resolve({ ctx, port: ctx.server.address().port }));
  });
}

// One request on a connection of its own: {status, body} or {dropped: true}; gives up after ms.
function send(port, method, route, body, token = TOKEN, ms = 3000) {
  return new Promise((resolve) => {
    const payload = body === undefined ? '' : JSON.stringify(body);
    const req = http.request({ host: '127.0.0.1', port, method, path: `/api/${route}`, agent: false,
      headers: { authorization: `Bearer ${token}`, 'content-type': 'application/json', 'content-length': Buffer.byteLength(payload) } },
    (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, body: Buffer.concat(chunks).toString('utf8') }));
      res.on('error', () => resolve({ dropped: true }));
    });
    req.setTimeout(ms, () => { req.destroy(); resolve({ timedOut: true }); });
    req.on('error', () => resolve({ dropped: true }));
    req.end(payload);
  });
}

const category = (name) => ({ name, type: 'expense' });
const applied = async (port, route, token = TOKEN) =>
  JSON.parse((await send(port, 'GET', `test/faults/applied?token=${token}&route=${route}`)).body).count;
const fault = (port, asked) => send(port, 'POST', 'test/faults', { token: TOKEN, ...asked });

describe('fault modes', () => {
  let server;
  before(async () => { server = await listen(); });
  after(() => { server.ctx.io.close(); server.ctx.server.close(); });

  test('each mode takes one write; what was applied is counted', async () => {
    const { port } = server;
    const route = 'payment/category/upsert';
    await send(port, 'POST', 'test/faults/reset', { token: TOKEN });
    const cases = [
      // the fault asked, what the client sees, applied writes after it
      [{ mode: 'drop' }, (r) => r.dropped, 1],
      [{ mode: 'refuse' }, (r) => r.dropped, 1],
      [{ mode: 'status', status: 503 }, (r) => r.status === 503 && r.body === '', 1],
      [{ mode: 'status', status: 401, apply: true }, (r) => r.status === 401 && r.body === '', 2],
      [{ mode: 'late', delay: 1500 }, (r) => r.timedOut, 3],
      [null, (r) => r.status === 200 && JSON.parse(r.body).success === true, 4],
    ];
    for (const [asked, seen, count] of cases) {
      if (asked) assert.equal((await fault(port, { route, ...asked })).status, 200);
      const reply = await send(port, 'POST', route, category(`C${count}-${asked ? asked.mode : 'plain'}`), TOKEN, 700);
      assert.ok(seen(reply), `${JSON.stringify(asked)}: ${JSON.stringify(reply)}`);
      assert.equal(await applied(port, route), count, JSON.stringify(asked));
    }
    // Another caller's writes are its own, and a refusal in the body is no write.
    await send(port, 'POST', route, category(''), 'other-token');
    assert.equal(await applied(port, route, 'other-token'), 0);
    assert.equal(await applied(port, route), 4);
  });

  test('a late answer still comes to a client that waits', async () => {
    const { port } = server;
    await fault(port, { route: 'payment/category/upsert', mode: 'late', delay: 300 });
    const reply = await send(port, 'POST', 'payment/category/upsert', category('Late but there'));
    assert.equal(reply.status, 200);
    assert.equal(JSON.parse(reply.body).data.name, 'Late but there');
  });

  test('a route takes the paths below it; reads pass', async () => {
    const { port } = server;
    await send(port, 'POST', 'test/faults/reset', { token: TOKEN });
    await fault(port, { route: 'bills/settle', mode: 'refuse' });
    assert.equal((await send(port, 'GET', 'bills/pending-settlement')).status, 200);
    assert.ok((await send(port, 'PUT', 'bills/settle/NO-SUCH', {})).dropped);
    assert.equal((await fault(port, { route: 'bills/save', mode: 'nonsense' })).status, 400);
  });

  test('a kitchen ticket sent again with the same line ids is taken once', async () => {
    const { port } = server;
    const tables = JSON.parse((await send(port, 'GET', 'pos/tablelist?business_id=42')).body).data;
    const guest = tables.flatMap((t) => t.guests).find((g) => g.session_id);
    const line = { client_item_id: 'line-once-1', stock_id: 9001, qty: 2, rate: 120, total_amount: 240 };
    const ticket = { business_id: 42, session_id: guest.session_id, items: [line] };
    await fault(port, { route: 'pos/kot', mode: 'drop' });
    assert.ok((await send(port, 'POST', 'pos/kot', ticket)).dropped);
    const again = await send(port, 'POST', 'pos/kot', ticket);
    assert.equal(JSON.parse(again.body).success, true);
    const kitchen = JSON.parse((await send(port, 'GET', 'pos/kot/kitchen-display?business_id=42')).body).data;
    const lines = kitchen.flatMap((s) => s.tables.flatMap((t) => t.guest.bill.items))
      .filter((i) => i.client_item_id === 'line-once-1');
    assert.equal(lines.length, 1);
  });
});
