'use strict';
// The demo's day kept on disk (server.js --demo-store FILE, what scripts/run passes): every
// business's store and payment accounts are written to one JSON file after each change, and
// read back when the demo starts again, so a second run goes on where the first stopped.
// Written to a file beside it and renamed, so a run stopped mid-write leaves the last whole
// day. A file that cannot be read is set aside (FILE.unreadable) and the demo starts fresh.

const fs = require('fs');
const path = require('path');

const VERSION = 1;
// Held in Maps by the store: written as [key, value] pairs.
const MAPS = ['bills', 'held', 'holdings', 'refunds'];
// Made again from the rest, or not the store's own.
const SKIPPED = new Set(['business', 'businessId', 'shared', 'stockById', 'accounts', ...MAPS]);

function storeToJson(store, accounts) {
  const out = { businessId: store.businessId };
  for (const [key, value] of Object.entries(store)) {
    if (SKIPPED.has(key) || typeof value === 'function') continue;
    if (key === 'restaurant') {
      // The dishes are rows of the stock: named by id, not copied.
      const { dishes, ...rest } = value;
      out.restaurant = { ...rest, dishIds: dishes.map((d) => d.stock_id) };
    } else {
      out[key] = value;
    }
  }
  for (const key of MAPS) out[key] = [...store[key]];
  if (accounts) out.accountStore = { records: accounts.records, nextId: accounts.nextId, nextGroup: accounts.nextGroup };
  return out;
}

// Puts a kept store's day back into a freshly made one (same business).
function restoreStore(store, kept) {
  for (const [key, value] of Object.entries(kept)) {
    if (SKIPPED.has(key) || key === 'accountStore' || key === 'restaurant') continue;
    store[key] = value;
  }
  for (const key of MAPS) store[key] = new Map(kept[key] || []);
  store.stockById = new Map(store.stock.map((row) => [String(row.stock_id), row]));
  if (kept.restaurant) {
    const { dishIds, ...rest } = kept.restaurant;
    store.restaurant = { ...rest, dishes: (dishIds || []).map((id) => store.stockById.get(String(id))).filter(Boolean) };
  }
}

function readDay(file) {
  if (!file || !fs.existsSync(file)) return null;
  try {
    const day = JSON.parse(fs.readFileSync(file, 'utf8'));
    if (!day || day.version !== VERSION || !Array.isArray(day.stores)) throw new Error('not a demo day of this version');
    return day;
  } catch (err) {
    console.error(`demo: ${file} cannot be read (${err.message}); starting a new day`);
    try { fs.renameSync(file, `${file}.unreadable`); } catch (_e) { /* left as it is */ }
    return null;
  }
}

// keeper(file, snapshot): later() writes the day once the loop has been idle a moment after
// a request (a burst of requests writes once); flush() writes a day still waiting, now;
// write() writes it now.
function keeper(file, snapshot) {
  let pending = null;
  const write = () => {
    if (pending) {
      clearTimeout(pending);
      pending = null;
    }
    const text = JSON.stringify({ version: VERSION, ...snapshot() });
    fs.mkdirSync(path.dirname(file), { recursive: true });
    const part = `${file}.part`;
    fs.writeFileSync(part, text);
    fs.renameSync(part, file);
  };
  const later = () => {
    if (!pending) pending = setTimeout(write, 150);
  };
  const flush = () => {
    if (pending) write();
  };
  return { write, later, flush };
}

module.exports = { storeToJson, restoreStore, readDay, keeper };
