'use strict';
// The server's rules for bills, returns, stock, settlements and payments, as the app speaks
// them. The test routes (bill_save.js) and the demo mode (routes/001_demo.js) both keep
// bills by these rules, so what a test checks is what a newcomer sees.
//
// Stock. A products line carries stock_reduce_qty, in base units: for a new bill the whole
// quantity, for a change of a saved bill what the line moves against what the saved bill
// held (0 for a line left as it was). removed_items ([{stock_id, stock_reduce_qty}]) carries
// the stock of lines taken out of a changed bill, stock_reduce_qty negative. Both move by
// the bill's direction: out for sales (1) and purchase returns (4), in for purchases (3)
// and sale returns (2). A return's own lines carry no stock_reduce_qty: the return is the
// whole document, so a line moves its quantity less what the return it replaces held of
// that stock in such lines.
//
// Batches and serials. A line names every batch share (qty, base_qty in base units when the
// unit is not the base one) and every serial it holds, so a changed bill moves a batch by
// the difference to what the bill held before, and a serial is taken or given back when it
// joins or leaves the bill.
//
// Which bill a save replaces: the one named by id; else the one named by order_id, which
// may be the bill's id (a return being changed sends its own id) or its order code.
//
// Payments. A payment against a bill is capped at what is due; a bill's paid, due and
// payment status follow from its total and its payments. A walk-in bill with something due
// waits to be settled at the counter (need_settlement 1); a party's bill is paid through
// its dues (need_settlement 2).
//
// Refunds. A return names its refund in payment_status: "cash", "upi" or "card" is paid out
// as the return is saved (the return is settled for its whole total), "due" leaves it open,
// to be netted against what the party owes.
//
// Dues. What a party owes is what its sales and purchases leave due less what its open
// credit notes and debit notes leave due; the due list and the party's ledger both read it
// from partyDues.

const TAKES_OUT = (billType) => Number(billType) === 1 || Number(billType) === 4;

const round3 = (n) => Math.round(n * 1000) / 1000;

const numberOf = (value) => {
  const n = Number(value);
  return Number.isFinite(n) ? n : null;
};

const hasStock = (line) => line && line.stock_id !== null && line.stock_id !== undefined && line.stock_id !== '';

// How a save moves stock: {moves: {stock_id: signed change (negative: out)}, held: {stock_id:
// quantity in the return's own lines}}. heldBefore is the held map of the bill replaced.
function stockMoves({ billType, products, removed, heldBefore }) {
  const out = TAKES_OUT(billType);
  const moves = {};
  const move = (stockId, qty) => {
    const n = numberOf(qty);
    if (n === null) return;
    const key = String(stockId);
    moves[key] = round3((moves[key] || 0) + (out ? -n : n));
  };
  const held = {};
  for (const line of Array.isArray(products) ? products : []) {
    if (!hasStock(line)) continue;
    if (line.stock_reduce_qty !== undefined && line.stock_reduce_qty !== null) {
      move(line.stock_id, line.stock_reduce_qty);
    } else {
      const key = String(line.stock_id);
      held[key] = round3((held[key] || 0) + (numberOf(line.quantity) || 0));
    }
  }
  for (const line of Array.isArray(removed) ? removed : []) {
    if (hasStock(line)) move(line.stock_id, line.stock_reduce_qty);
  }
  const before = heldBefore || {};
  for (const key of new Set([...Object.keys(held), ...Object.keys(before)])) {
    const change = round3((held[key] || 0) - (before[key] || 0));
    if (change !== 0) move(key, change);
  }
  return { moves, held };
}

// What a bill's lines hold of batches and serials: {batches: {"stock:batch": qty}, serials:
// {"stock:imei_id": true}}.
function holdingsOf(products) {
  const batches = {};
  const serials = {};
  for (const line of Array.isArray(products) ? products : []) {
    if (!hasStock(line)) continue;
    for (const share of Array.isArray(line.batch) ? line.batch : []) {
      if (share.batch_id === null || share.batch_id === undefined || share.batch_id === '') continue;
      const qty = numberOf(share.base_qty !== undefined && share.base_qty !== null ? share.base_qty : share.qty) || 0;
      if (qty <= 0) continue;
      const key = `${line.stock_id}:${share.batch_id}`;
      batches[key] = round3((batches[key] || 0) + qty);
    }
    for (const serial of Array.isArray(line.imei_items) ? line.imei_items : []) {
      if (serial.imei_id !== null && serial.imei_id !== undefined && serial.imei_id !== '') {
        serials[`${line.stock_id}:${serial.imei_id}`] = true;
      }
    }
  }
  return { batches, serials };
}

// How a save changes batches and serials against what the bill held before:
// {batches: [{stock_id, batch_id, change}], taken: [{stock_id, imei_id}], given: [...]}.
// A batch's change is signed as stock is (negative: out); a serial is taken out of stock
// by a sale or purchase return and brought in by a purchase or sale return.
function holdingChanges(billType, before, after) {
  const out = TAKES_OUT(billType);
  const was = before || { batches: {}, serials: {} };
  const batches = [];
  for (const key of new Set([...Object.keys(was.batches), ...Object.keys(after.batches)])) {
    const diff = round3((after.batches[key] || 0) - (was.batches[key] || 0));
    if (diff === 0) continue;
    const [stockId, batchId] = key.split(':');
    batches.push({ stock_id: stockId, batch_id: batchId, change: out ? -diff : diff });
  }
  const split = (key) => {
    const [stockId, imeiId] = key.split(':');
    return { stock_id: stockId, imei_id: imeiId };
  };
  const joined = Object.keys(after.serials).filter((k) => !was.serials[k]).map(split);
  const left = Object.keys(was.serials).filter((k) => !after.serials[k]).map(split);
  return { batches, taken: out ? joined : left, given: out ? left : joined };
}

// The kept bill a save replaces, or null. find(key) looks a bill up by its id or order code.
function replacedBill(fields, find) {
  const given = (v) => v !== undefined && v !== null && String(v).trim() !== '' && String(v) !== 'pending';
  if (given(fields.id)) {
    const byId = find(String(fields.id));
    if (byId) return byId;
  }
  if (given(fields.order_id)) return find(String(fields.order_id)) || null;
  return null;
}

// Paise of a money value ("12.50", 12.5).
const paiseOf = (value) => {
  const n = Number(value);
  return Number.isFinite(n) ? Math.round(n * 100) : 0;
};

// Paise of an amount worked out from sent figures: rounded at a thousandth of a paisa
// first, so that float noise never tips a half paisa.
const paiseOfWorked = (rupees) => Math.round(Number((rupees * 100).toFixed(3)));

// A line's figures in paise, charged from the rate as it was sent (before tax, unrounded)
// and kept at paise: its rate, its value before tax, its tax and its amount with tax. A
// batched line is the sum of its batches at their prices.
function lineFigures(line) {
  const pct = Number(line.gst_pct || 0);
  const batches = Array.isArray(line.batch) ? line.batch.filter((b) => Number(b.qty) > 0) : [];
  const parts = batches.length
    ? batches.map((b) => ({ qty: Number(b.qty) || 0, rate: Number(b.price) || 0 }))
    : [{ qty: Number(line.quantity) || 0, rate: Number(line.rate) || 0 }];
  let value = 0;
  let total = 0;
  for (const part of parts) {
    value += paiseOfWorked(part.qty * part.rate);
    total += paiseOfWorked(part.qty * part.rate * (1 + pct / 100));
  }
  return { rate: paiseOf(line.rate), value, tax: total - value, total };
}

// A stock row's batches after a save that lists batches (the batch form of a purchase):
// a listed batch_id is that batch with the sent fields over it; a batch without one is new,
// numbered by newId(), with its quantity still to be received (qty_received) and none on
// hand: the stock comes in with the purchase that takes it. Answers the row's batches.
function keepBatches(row, sent, newId, at) {
  if (!Array.isArray(sent)) return row.batches;
  const given = (v) => v !== undefined && v !== null && String(v).trim() !== '';
  for (const entry of sent) {
    const pricing = Array.isArray(entry.unit_pricing) ? entry.unit_pricing : [];
    const price = pricing[0] || {};
    const known = given(entry.batch_id) ? row.batches.find((b) => String(b.batch_id) === String(entry.batch_id)) : null;
    const batch = known || {
      batch_id: newId(), qty_sold: 0, is_expired: 0, is_expiring_soon: 0, qty_remaining: 0,
      qty_received: 0, mrp: Number(row.mrp || 0), sale_price: Number(row.sale_price || 0),
      purchase_price: Number(row.purchase_price || 0), mfg_date: null, expiry_date: null, batch_number: null,
      unit_pricing: [], received_unit_id: null, days_to_expiry: null,
    };
    if (given(entry.batch_number)) batch.batch_number = String(entry.batch_number).trim();
    if (given(entry.mfg_date)) batch.mfg_date = String(entry.mfg_date);
    if (given(entry.expiry_date)) {
      batch.expiry_date = String(entry.expiry_date);
      batch.days_to_expiry = Math.round((Date.parse(batch.expiry_date) - at.getTime()) / 86400000);
    }
    if (!known && Number(entry.qty) > 0) batch.qty_received = Number(entry.qty);
    if (given(entry.unit_id)) batch.received_unit_id = Number(entry.unit_id);
    if (given(price.sale_price)) batch.sale_price = Number(price.sale_price);
    if (given(price.purchase_price)) batch.purchase_price = Number(price.purchase_price);
    if (given(price.mrp)) batch.mrp = Number(price.mrp);
    if (pricing.length) batch.unit_pricing = pricing.map((p) => ({ ...p }));
    if (!known) row.batches.push(batch);
  }
  return row.batches;
}

// What a payment of `asked` paise may take of a bill with `duePaise` still due.
const paymentShare = (asked, duePaise) => Math.max(0, Math.min(asked, duePaise));

// A bill's figures from its total and payments, in paise, with its payment status.
function paidFigures(totalPaise, payments) {
  const paid = (payments || []).reduce((sum, p) => sum + paiseOf(p.amount), 0);
  const due = Math.max(0, totalPaise - paid);
  return { paid, due, payment_status: due <= 0 ? 'paid' : paid > 0 ? 'partial' : 'due' };
}

// need_settlement of a bill: 1 waits at the counter, 2 is paid through the party's dues.
const needSettlement = (partyId) => (partyId && String(partyId) !== '0' ? 2 : 1);

const IS_RETURN = (billType) => Number(billType) === 2 || Number(billType) === 4;

// The refund a return pays out as it is saved ("cash", "upi", "card"), or null when it is
// left due (or the bill is no return).
function refundPaidOut(billType, paymentStatus) {
  if (!IS_RETURN(billType)) return null;
  const method = String(paymentStatus || '').trim().toLowerCase();
  return ['cash', 'upi', 'card'].includes(method) ? method : null;
}

// A party's figures over its published bills, in paise: per kind {amount, due, count}, the
// net due (sales and purchases less their returns, as the ledger nets them) and the bills
// still to be paid (sales and purchases with something due).
function partyDues(bills) {
  const kinds = { 1: 'sale', 2: 'saleReturn', 3: 'purchase', 4: 'purchaseReturn' };
  const figures = {};
  for (const kind of Object.values(kinds)) figures[kind] = { amount: 0, due: 0, count: 0 };
  let openBills = 0;
  for (const bill of bills) {
    const kind = kinds[Number(bill.bill_type)];
    if (!kind || String(bill.status) !== '1') continue;
    const due = paiseOf(bill.balance_due_amount);
    figures[kind].amount += paiseOf(bill.total_amount);
    figures[kind].due += due;
    figures[kind].count += 1;
    if (!IS_RETURN(bill.bill_type) && due > 0) openBills += 1;
  }
  const net = (figures.sale.due - figures.saleReturn.due) + (figures.purchase.due - figures.purchaseReturn.due);
  return { ...figures, net, openBills };
}

module.exports = {
  TAKES_OUT, IS_RETURN, stockMoves, holdingsOf, holdingChanges, replacedBill, paiseOf, lineFigures, keepBatches, paymentShare, paidFigures,
  needSettlement, refundPaidOut, partyDues,
};
