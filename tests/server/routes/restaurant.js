'use strict';
// The restaurant endpoints: the floor's table list, the kitchen view, the menu labels, the
// table unmerge (multipart), the kitchen order and the kitchen status change, and the
// writes: guests (open, delete), tables (upsert as multipart, delete, merge), the finalize
// of a guest's kitchen session and the menu labels (create, update, reorder).
// Kept per authorization header (tokenScripts.js); each request is recorded with its raw
// body, so tests see numbers as they were sent.
//
// The floor and the labels a token's writes change start from the default fixtures (or
// those given to floor below) on the first write; the table list and the menu labels then
// answer what was saved.
//
// Test-only endpoints below /api/test/restaurant/: script, seen and reset, and
//   POST floor {token, tables?, labels?, kitchen?}   the fixtures (below tests/fixtures) the
//        token's floor, labels and kitchen view start from, at once; the lists answer them
//        from then on, and a kitchen status change moves the kitchen view's lines (the
//        default one's too); a kitchen order adds its lines to it.

const fs = require('fs');
const path = require('path');
const tokenScripts = require('../tokenScripts');

let fixturesDir = '';

function readFixtureData(relative) {
  const reply = JSON.parse(fs.readFileSync(path.join(fixturesDir, relative), 'utf8'));
  return Array.isArray(reply.data) ? reply.data : [];
}

function floorOf(scope) {
  if (!scope.floor) scope.floor = readFixtureData('restaurant/tablelist.json');
  return scope.floor;
}

function labelsOf(scope) {
  if (!scope.labels) scope.labels = readFixtureData('restaurant/menu_labels.json');
  return scope.labels;
}

// The token's kitchen view, from the default fixture on its first change.
function kitchenOf(scope) {
  if (!scope.kitchen) scope.kitchen = readFixtureData('restaurant/kitchen_display.json');
  return scope.kitchen;
}

function fieldsOf(parts) {
  const fields = {};
  for (const p of parts || []) if (!p.filename) fields[p.name] = p.value;
  return fields;
}

// A kitchen order is answered with the next ticket number of its token. The sent items
// join the bill of the session's first guest in the token's kitchen view as lines of a new
// ticket, with ids of the server's own, so the kitchen's reload shows them.
function kotAnswer(req, res, scope) {
  scope.kotNumber = (scope.kotNumber || 0) + 1;
  const body = req.body || {};
  const session = kitchenOf(scope).find((s) => String(s.id) === String(body.session_id));
  const entry = session && (session.tables || []).find((t) => t.guest && t.guest.bill);
  if (entry) {
    const batch = 500 + scope.kotNumber;
    for (const item of body.items || []) {
      scope.nextLine = (scope.nextLine || 7000) + 1;
      entry.guest.bill.items.push({
        id: scope.nextLine, bill_id: entry.guest.bill.id, stock_id: Number(item.stock_id) || null,
        product_name: item.product_name, variant_name: item.variant_name || '',
        iskot_allow: Number(item.iskot_allow === undefined ? 1 : item.iskot_allow),
        qty: String(item.qty), rate: String(item.rate), total_amount: String(item.total_amount),
        kitchen_status: '1', kot_batch_id: batch,
        kot_batch_description: body.description || null, createdAt: new Date().toISOString(),
      });
    }
  }
  res.json({ success: true, message: 'KOT sent', data: { kot_number: `KOT-${scope.kotNumber}` } });
}

function tableListAnswer(req, res, scope) {
  if (!scope.floor) {
    ctxSend(res, 'restaurant/tablelist.json');
    return;
  }
  res.json({ success: true, message: 'Table list', data: scope.floor });
}

function labelListAnswer(req, res, scope) {
  if (!scope.labels) {
    ctxSend(res, 'restaurant/menu_labels.json');
    return;
  }
  res.json({ success: true, data: scope.labels });
}

function guestOpenAnswer(req, res, scope) {
  const body = req.body || {};
  scope.nextGuest = (scope.nextGuest || 900) + 1;
  const id = body.id !== undefined ? Number(body.id) : scope.nextGuest;
  // The token's floor seats the guest (or renames it), so the next table list shows it.
  const table = floorOf(scope).find((t) => String(t.id) === String(body.table_id));
  if (table) {
    table.guests = table.guests || [];
    const known = table.guests.find((g) => g.id === id);
    if (known) Object.assign(known, { guest_label: body.guest_label, seats: Number(body.guest_count) });
    else table.guests.push({ id, session_id: 700 + id, guest_label: body.guest_label, seats: Number(body.guest_count) });
  }
  res.json({ success: true, message: 'Guest added',
             data: { guest: { id, session_id: 700 + id, guest_label: body.guest_label,
                              seats: Number(body.guest_count) } } });
}

// The guest of that session leaves the token's floor.
function guestDeleteAnswer(req, res, scope) {
  for (const t of floorOf(scope)) {
    t.guests = (t.guests || []).filter((g) => String(g.session_id) !== req.params.id);
  }
  res.json({ success: true, message: 'Guest deleted' });
}

// The merged tables share group 9 on the token's floor.
function mergeAnswer(req, res, scope) {
  const body = req.body || {};
  const ids = [String(body.current_table_id), ...String(body.merge_table_id || '').split(',')];
  for (const t of floorOf(scope)) if (ids.includes(String(t.id))) t.merge_group_id = 9;
  res.json({ success: true, message: 'Tables merged', data: { merge_group_id: 9 } });
}

function upsertAnswer(req, res, scope, parts) {
  const fields = fieldsOf(parts);
  const floor = floorOf(scope);
  let table = fields.id ? floor.find((t) => String(t.id) === fields.id) : null;
  if (!table) {
    scope.nextTable = Math.max(scope.nextTable || 0, ...floor.map((t) => Number(t.id) || 0)) + 1;
    table = { id: scope.nextTable, business_id: Number(fields.business_id), guests: [] };
    floor.push(table);
  }
  Object.assign(table, { table_name: fields.table_name, table_code: fields.table_code,
                         capacity: Number(fields.capacity), is_active: 1, floor: 0 });
  res.json({ success: true, message: fields.id ? 'Table updated' : 'Table created', data: table });
}

function tableDeleteAnswer(req, res, scope) {
  const floor = floorOf(scope);
  const at = floor.findIndex((t) => String(t.id) === req.params.id);
  if (at < 0) {
    res.json({ success: false, message: 'Table not found' });
    return;
  }
  floor.splice(at, 1);
  res.json({ success: true, message: 'Table deleted' });
}

function finalizeAnswer(req, res) {
  res.json({ success: true, message: 'Bill created',
             data: { data: `ORD-${req.params.id}`, amount: '504.00' } });
}

function labelCreateAnswer(req, res, scope) {
  const body = req.body || {};
  const labels = labelsOf(scope);
  scope.nextLabel = Math.max(scope.nextLabel || 0, ...labels.map((l) => Number(l.id) || 0)) + 1;
  const label = { id: scope.nextLabel, business_id: Number(body.business_id),
                  label_name: body.label_name, sort_order: Number(body.sort_order),
                  status: true, products: (body.product_ids || []).map((id) => ({ product_id: id })) };
  labels.push(label);
  res.json({ success: true, message: 'Menu label created', data: label });
}

function labelUpdateAnswer(req, res, scope) {
  const body = req.body || {};
  const label = labelsOf(scope).find((l) => String(l.id) === req.params.id);
  if (!label) {
    res.json({ success: false, message: 'Menu label not found' });
    return;
  }
  Object.assign(label, { label_name: body.label_name, sort_order: Number(body.sort_order),
                         products: (body.product_ids || []).map((id) => ({ product_id: id })) });
  res.json({ success: true, message: 'Menu label updated', data: label });
}

function labelReorderAnswer(req, res, scope) {
  const ids = ((req.body || {}).ordered_ids || []).map(String);
  const labels = labelsOf(scope);
  ids.forEach((id, i) => {
    const label = labels.find((l) => String(l.id) === id);
    if (label) label.sort_order = i + 1;
  });
  labels.sort((a, b) => (a.sort_order || 0) - (b.sort_order || 0));
  res.json({ success: true, message: 'Menu labels reordered', data: labels });
}

// The token's kitchen view once a fixture was given; else the default fixture.
function kitchenAnswer(req, res, scope) {
  if (!scope.kitchen) {
    ctxSend(res, 'restaurant/kitchen_display.json');
    return;
  }
  res.json({ success: true, message: 'Kitchen display', data: scope.kitchen });
}

// The lines named move to the status in the token's kitchen view.
function bulkUpdateAnswer(req, res, scope) {
  const body = req.body || {};
  const ids = String(body.item_ids || '').split(',');
  for (const session of kitchenOf(scope)) {
    for (const table of session.tables || []) {
      const items = (((table.guest || {}).bill || {}).items) || [];
      for (const item of items) if (ids.includes(String(item.id))) item.kitchen_status = String(body.status);
    }
  }
  res.json({ success: true, message: 'Status updated' });
}

let ctxSend = () => {};

// route name, method, express path, default answer. menu_labels/reorder stands before
// menu_labels/:id, which would take it.
const ROUTES = [
  ['tablelist', 'get', '/api/pos/tablelist', tableListAnswer],
  ['kitchen-display', 'get', '/api/pos/kot/kitchen-display', kitchenAnswer],
  ['menu_labels', 'get', '/api/menu_labels', labelListAnswer],
  ['unmerge', 'post', '/api/pos/table/unmerge', { success: true, message: 'Tables unmerged' }],
  ['kot', 'post', '/api/pos/kot', kotAnswer],
  ['kot/bulk/update', 'put', '/api/pos/kot/bulk/update', bulkUpdateAnswer],
  ['session/open', 'post', '/api/pos/session/open', guestOpenAnswer],
  ['guestdelete', 'delete', '/api/pos/guestdelete/:id', guestDeleteAnswer],
  ['upsert', 'post', '/api/pos/upsert', upsertAnswer],
  ['table/delete', 'delete', '/api/pos/table/:id', tableDeleteAnswer],
  ['merge', 'post', '/api/pos/table/merge', mergeAnswer],
  ['finalize', 'put', '/api/pos/kot/session/:id/finalize', finalizeAnswer],
  ['menu_labels/create', 'post', '/api/menu_labels', labelCreateAnswer],
  ['menu_labels/reorder', 'put', '/api/menu_labels/reorder', labelReorderAnswer],
  ['menu_labels/update', 'put', '/api/menu_labels/:id', labelUpdateAnswer],
];

module.exports = function restaurant(ctx) {
  fixturesDir = ctx.fixturesDir;
  ctxSend = (res, fixture) => ctx.sendFixture(res, fixture, res.statusCode);
  const newScope = () => ({ kotNumber: 0 });
  const scopes = tokenScripts(ctx, 'restaurant', ROUTES, newScope);
  ctx.state.restaurant = scopes;

  ctx.app.post('/api/test/restaurant/floor', (req, res) => {
    const { token, tables, labels, kitchen } = req.body || {};
    if (typeof token !== 'string') {
      res.status(400).json({ status: false, message: 'token required' });
      return;
    }
    const key = `Bearer ${token}`;
    if (!scopes.has(key)) scopes.set(key, { ...newScope(), scripts: new Map(), seen: new Map() });
    const scope = scopes.get(key);
    try {
      if (tables) scope.floor = readFixtureData(tables);
      if (labels) scope.labels = readFixtureData(labels);
      if (kitchen) scope.kitchen = readFixtureData(kitchen);
    } catch (error) {
      res.status(400).json({ status: false, message: String(error) });
      return;
    }
    res.json({ status: true });
  });
};
