'use strict';
// The demo's reports and exports, summed from the bills the demo store keeps: for any
// period (date, month, year, or from_date..to_date) the sale, purchase and return summaries
// with their payment modes, shifts and top lists, the entries paged for real, and export
// jobs that move from pending to ready and download a PDF and a spreadsheet of those
// figures.

const money = (paise) => (paise / 100).toFixed(2);
const rupees = (paise) => Math.round(paise) / 100;
// Export figures carry whole rupees.
const wholeRupees = (paise) => Math.round(paise / 100);
const paiseOf = (value) => {
  const n = Number(value);
  return Number.isFinite(n) ? Math.round(n * 100) : 0;
};

// The bills of a kind in the period a query names.
function inPeriod(q, date) {
  if (q.date) return date === String(q.date);
  if (q.month) return date.slice(0, 7) === String(q.month);
  if (q.year) return date.slice(0, 4) === String(q.year);
  if (q.from_date || q.to_date) return date >= String(q.from_date || '0000-01-01') && date <= String(q.to_date || '9999-12-31');
  return true;
}
const billsOf = (store, q, type) => [...store.bills.values()]
  .filter((b) => b.bill_type === type && b.status === '1' && inPeriod(q, b.invoice_date))
  .sort((a, b) => b.invoice_date.localeCompare(a.invoice_date) || b.createdAt.localeCompare(a.createdAt) || b.id - a.id);

const sum = (list, key) => list.reduce((t, b) => t + paiseOf(b[key]), 0);
const partyName = (bill) => bill.party_name || (bill.party_id ? null : 'Walk In Customer');
const lastMode = (bill) => (bill.payments.length ? bill.payments[bill.payments.length - 1].payment_mode : null);
const statusText = (bill) => ({ paid: 'paid', partial: 'partial', due: 'due' }[bill.payment_status] || bill.payment_status);

function paymentModes(store, bills) {
  const accounts = store.accounts ? store.accounts() : [];
  const modes = new Map();
  for (const bill of bills) {
    for (const payment of bill.payments) {
      const key = String(payment.payment_mode_id);
      if (!modes.has(key)) {
        const account = accounts.find((a) => String(a.id) === key) || {};
        modes.set(key, { payment_method_id: payment.payment_mode_id, payment_mode: payment.payment_mode,
          type: String(account.type || payment.payment_mode || '').toLowerCase(), amount: 0, transaction_count: 0,
          app_name: account.provider_name || null, upi_id: account.upi_id || null, bank_name: account.bank_name || null,
          account_holder: account.account_holder || null, account_no: null, account_no_masked: null, ifsc: account.ifsc || null });
      }
      const row = modes.get(key);
      row.amount += paiseOf(payment.amount);
      row.transaction_count += 1;
    }
  }
  return [...modes.values()].sort((a, b) => b.amount - a.amount).map((row) => ({ ...row, amount: rupees(row.amount) }));
}

function shifts(bills) {
  const rows = [['Morning (6 AM - 12 PM)', 6, 12], ['Afternoon (12 PM - 6 PM)', 12, 18], ['Evening (6 PM - 12 AM)', 18, 24]]
    .map(([shift, from, to]) => {
      const own = bills.filter((b) => {
        const hour = Number(String(b.invoice_time || '').slice(0, 2));
        return hour >= from && hour < to;
      });
      return { shift, amount: rupees(sum(own, 'total_amount')), transaction_count: own.length };
    });
  return rows;
}

function topLists(store, bills) {
  const products = new Map();
  const categories = new Map();
  let total = 0;
  for (const bill of bills) {
    for (const item of bill.bill_items) {
      const value = paiseOf(item.total_amount);
      total += value;
      const name = item.product_name + (item.variant_name ? ` ${item.variant_name}` : '');
      const product = products.get(name) || { product_name: name, qty_sold: 0, total_amount: 0 };
      product.qty_sold += Number(item.qty) || 0;
      product.total_amount += value;
      products.set(name, product);
      const row = store.stockById.get(String(item.stock_id));
      const category = row && row.description ? row.description.split(':')[0] : 'Uncategorised';
      const entry = categories.get(category) || { category_name: category, items_sold: 0, amount: 0 };
      entry.items_sold += Number(item.qty) || 0;
      entry.amount += value;
      categories.set(category, entry);
    }
  }
  const byAmount = (a, b) => (b.amount || b.total_amount) - (a.amount || a.total_amount);
  return {
    top_categories: [...categories.values()].sort(byAmount).slice(0, 5).map((c) => ({ ...c, amount: rupees(c.amount),
      percentage: total ? Math.round(c.amount * 10000 / total) / 100 : 0 })),
    top_products: [...products.values()].sort(byAmount).slice(0, 5).map((p) => ({ ...p, total_amount: rupees(p.total_amount) })),
  };
}

const invoiceNumber = (bill) => `${bill.invoice_prefix || ''}${bill.invoice_id}`;
const lineCount = (bill) => bill.bill_items.length;
const qtyOf = (bill) => bill.bill_items.reduce((t, i) => t + (Number(i.qty) || 0), 0);

function saleReport(store, q) {
  const bills = billsOf(store, q, 1);
  const profit = bills.reduce((t, b) => t + b.bill_items.reduce((s, i) => {
    const row = store.stockById.get(String(i.stock_id));
    const cost = row ? paiseOf(row.purchase_price) : 0;
    return s + Math.round((Number(i.qty) || 0) * (paiseOf(i.rate) - cost));
  }, 0), 0);
  return { summary: { total_transactions: bills.length, total_gross_sales: rupees(sum(bills, 'total_amount')),
    total_tax: rupees(sum(bills, 'gst_amount')), total_discount: rupees(sum(bills, 'discount_value')),
    received_amount: rupees(sum(bills, 'paid_amount')), customer_due: rupees(sum(bills, 'balance_due_amount')),
    net_profit: rupees(profit) },
  payment_mode_breakdown: paymentModes(store, bills), payment_shift_breakdown: shifts(bills), ...topLists(store, bills) };
}

function purchaseReport(store, q) {
  const bills = billsOf(store, q, 3);
  const vendors = new Map();
  for (const bill of bills) {
    const key = String(bill.party_id || 0);
    const vendor = vendors.get(key) || { vendor_id: key, vendor_name: partyName(bill), gst_number: bill.gst_number,
      purchase_bills: 0, total_purchase: 0, paid_amount: 0, due_amount: 0 };
    vendor.purchase_bills += 1;
    vendor.total_purchase += paiseOf(bill.total_amount);
    vendor.paid_amount += paiseOf(bill.paid_amount);
    vendor.due_amount += paiseOf(bill.balance_due_amount);
    vendors.set(key, vendor);
  }
  return { summary: { total_transactions: bills.length, total_purchases: rupees(sum(bills, 'total_amount')),
    pending_dues: rupees(sum(bills, 'balance_due_amount')), stock_received: bills.reduce((t, b) => t + qtyOf(b), 0),
    total_products: new Set(bills.flatMap((b) => b.bill_items.map((i) => i.stock_id))).size,
    input_tax: rupees(sum(bills, 'gst_amount')) },
  top_vendors: [...vendors.values()].sort((a, b) => b.total_purchase - a.total_purchase).slice(0, 5).map((v) => ({ ...v,
    total_purchase: rupees(v.total_purchase), paid_amount: rupees(v.paid_amount), due_amount: rupees(v.due_amount),
    payment_status: v.due_amount <= 0 ? 'paid' : v.paid_amount > 0 ? 'partial' : 'due' })),
  recent_purchase_bills: bills.slice(0, 5).map((b) => ({ bill_id: b.id, invoice_number: invoiceNumber(b),
    invoice_date: b.invoice_date, invoice_time: b.invoice_time, vendor_name: partyName(b), contact_number: b.contact_number,
    gst_number: b.gst_number, total_amount: rupees(paiseOf(b.total_amount)), paid_amount: rupees(paiseOf(b.paid_amount)),
    payment_mode: lastMode(b), due_amount: rupees(paiseOf(b.balance_due_amount)), payment_status: statusText(b),
    total_items: qtyOf(b) })) };
}

function saleReturnReport(store, q) {
  const bills = billsOf(store, q, 2);
  const reasons = new Map();
  const total = sum(bills, 'total_amount');
  for (const bill of bills) {
    const reason = bill.note || 'Not given';
    const row = reasons.get(reason) || { reason, amount: 0, quantity: 0 };
    row.amount += paiseOf(bill.total_amount);
    row.quantity += qtyOf(bill);
    reasons.set(reason, row);
  }
  return { summary: { total_returned_value: rupees(total), total_vouchers: bills.length,
    cash_refunded: rupees(sum(bills, 'paid_amount')), credit_notes_issued: rupees(sum(bills, 'balance_due_amount')) },
  stock: { restocked_units: bills.reduce((t, b) => t + qtyOf(b), 0), damaged_scrap_units: 0 },
  return_reason_breakdown: [...reasons.values()].map((r) => ({ ...r, amount: rupees(r.amount),
    percentage: total ? Math.round(r.amount * 10000 / total) / 100 : 0 })),
  recent_return_entries: bills.slice(0, 5).map((b) => ({ return_bill_id: b.id, return_invoice_number: invoiceNumber(b),
    original_bill_id: b.ref_bill_id, customer_name: partyName(b), contact_number: b.contact_number,
    invoice_date: b.invoice_date, invoice_time: b.invoice_time, total_amount: rupees(paiseOf(b.total_amount)),
    paid_amount: rupees(paiseOf(b.paid_amount)), refund_amount: rupees(paiseOf(b.paid_amount)), payment_mode: lastMode(b),
    due_amount: rupees(paiseOf(b.balance_due_amount)), payment_status: statusText(b), total_return_qty: qtyOf(b),
    total_products: lineCount(b), return_reason: b.note || null })) };
}

function purchaseReturnReport(store, q) {
  const bills = billsOf(store, q, 4);
  const total = sum(bills, 'total_amount');
  const reasons = new Map();
  for (const bill of bills) {
    const reason = bill.note || 'Not given';
    const row = reasons.get(reason) || { reason, amount: 0, quantity: 0 };
    row.amount += paiseOf(bill.total_amount);
    row.quantity += qtyOf(bill);
    reasons.set(reason, row);
  }
  const originalOf = (b) => (b.ref_bill_id ? store.bills.get(String(b.ref_bill_id)) : null);
  return { summary: { total_purchase_returned: rupees(total), total_debit_notes: bills.length,
    vendor_credit: rupees(sum(bills, 'paid_amount')), pending_claim: rupees(sum(bills, 'balance_due_amount')) },
  stock: { outward_stock: bills.reduce((t, b) => t + qtyOf(b), 0),
    total_products: new Set(bills.flatMap((b) => b.bill_items.map((i) => i.stock_id))).size },
  debit_vouchers: { total: bills.length, vendors_claimed: new Set(bills.map((b) => b.party_id)).size },
  return_reasons_breakdown: [...reasons.values()].map((r) => ({ ...r, amount: rupees(r.amount),
    percentage: total ? Math.round(r.amount * 10000 / total) / 100 : 0 })),
  recent_return_entries: bills.slice(0, 5).map((b) => ({ return_bill_id: b.id, debit_note_number: invoiceNumber(b),
    original_bill_id: b.ref_bill_id, original_invoice_number: originalOf(b) ? invoiceNumber(originalOf(b)) : null,
    vendor_id: b.party_id, vendor_name: partyName(b), contact_number: b.contact_number, gst_number: b.gst_number,
    invoice_date: b.invoice_date, invoice_time: b.invoice_time, total_amount: rupees(paiseOf(b.total_amount)),
    paid_amount: rupees(paiseOf(b.paid_amount)), due_amount: rupees(paiseOf(b.balance_due_amount)),
    payment_status: statusText(b), total_products: lineCount(b), total_qty: qtyOf(b), return_reason: b.note || null,
    status_label: paiseOf(b.balance_due_amount) > 0 ? 'Claim pending' : 'Settled' })) };
}

const STATUS_TEXT = { paid: 'Paid', partial: 'Partially Paid', due: 'Unpaid' };
// order_id names the bill as the bill look-up knows it (its order code), so a row's bill opens.
function entryRow(bill) {
  return { bill_id: bill.id, order_id: bill.order_id, customer_id: bill.party_id || null, customer_name: partyName(bill),
    contact_number: bill.contact_number, gst_number: bill.gst_number, invoice_date: bill.invoice_date,
    invoice_time: bill.invoice_time, total_amount: bill.total_amount, paid_amount: rupees(paiseOf(bill.paid_amount)),
    refund_amount: bill.bill_type === 2 ? bill.paid_amount : null, due_amount: bill.balance_due_amount,
    payment_mode: lastMode(bill), payment_status: STATUS_TEXT[bill.payment_status] || bill.payment_status,
    total_products: lineCount(bill), return_reason: bill.bill_type === 2 || bill.bill_type === 4 ? bill.note || null : null,
    status: bill.status, products: bill.bill_items.map((i) => ({ product_name: i.product_name, qty: Number(i.qty) })) };
}

function entries(store, q, type) {
  const name = String(q.party_name || '').trim().toLowerCase();
  const phone = String(q.contact_number || '').trim();
  const all = billsOf(store, q, type).filter((b) => (!name || String(partyName(b) || '').toLowerCase().includes(name))
    && (!phone || String(b.contact_number || '').includes(phone)));
  const page = Math.max(1, parseInt(q.page, 10) || 1);
  const limit = Math.max(1, parseInt(q.limit, 10) || 20);
  return { entries: all.slice((page - 1) * limit, page * limit).map(entryRow),
    pagination: { page, limit, total: all.length, totalPages: Math.max(1, Math.ceil(all.length / limit)) } };
}

// --- Exports: a job is pending when asked for and ready at the next look at the history.

// A one-page PDF of the figures, text only.
function pdfOf(title, lines) {
  const escape = (text) => String(text).replace(/[\\()]/g, (c) => `\\${c}`).replace(/[^\x20-\x7e]/g, '?');
  const text = [`BT /F1 16 Tf 50 780 Td (${escape(title)}) Tj ET`,
    ...lines.map((line, i) => `BT /F1 11 Tf 50 ${750 - i * 16} Td (${escape(line)}) Tj ET`)].join('\n');
  const objects = ['<< /Type /Catalog /Pages 2 0 R >>', '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>',
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>', `<< /Length ${Buffer.byteLength(text)} >>\nstream\n${text}\nendstream`];
  let body = '%PDF-1.4\n';
  const offsets = [];
  objects.forEach((object, i) => {
    offsets.push(Buffer.byteLength(body));
    body += `${i + 1} 0 obj\n${object}\nendobj\n`;
  });
  const xref = Buffer.byteLength(body);
  body += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n${offsets.map((o) => `${String(o).padStart(10, '0')} 00000 n \n`).join('')}`;
  body += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(body, 'latin1');
}

// A spreadsheet (Office Open XML) of rows, stored without compression.
function xlsxOf(rows) {
  const crcTable = [];
  for (let n = 0; n < 256; n += 1) {
    let c = n;
    for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    crcTable.push(c >>> 0);
  }
  const crc32 = (buf) => {
    let c = 0xffffffff;
    for (const byte of buf) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const xml = (text) => String(text).replace(/[<>&"]/g, (c) => ({ '<': '&lt;', '>': '&gt;', '&': '&amp;', '"': '&quot;' }[c]));
  const cell = (value) => (typeof value === 'number' ? `<c><v>${value}</v></c>` : `<c t="inlineStr"><is><t>${xml(value)}</t></is></c>`);
  const files = [
    ['[Content_Types].xml', '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>'],
    ['_rels/.rels', '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>'],
    ['xl/workbook.xml', '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Report" sheetId="1" r:id="rId1"/></sheets></workbook>'],
    ['xl/_rels/workbook.xml.rels', '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>'],
    ['xl/worksheets/sheet1.xml', `<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>${rows.map((row) => `<row>${row.map(cell).join('')}</row>`).join('')}</sheetData></worksheet>`],
  ];
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const [name, text] of files) {
    const data = Buffer.from(text, 'utf8');
    const nameBytes = Buffer.from(name, 'utf8');
    const crc = crc32(data);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0); local.writeUInt16LE(20, 4); local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(data.length, 18); local.writeUInt32LE(data.length, 22); local.writeUInt16LE(nameBytes.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0); central.writeUInt16LE(20, 4); central.writeUInt16LE(20, 6);
    central.writeUInt32LE(crc, 16); central.writeUInt32LE(data.length, 20); central.writeUInt32LE(data.length, 24);
    central.writeUInt16LE(nameBytes.length, 28); central.writeUInt32LE(offset, 42);
    locals.push(local, nameBytes, data);
    centrals.push(central, nameBytes);
    offset += local.length + nameBytes.length + data.length;
  }
  const centralSize = centrals.reduce((t, b) => t + b.length, 0);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0); end.writeUInt16LE(files.length, 8); end.writeUInt16LE(files.length, 10);
  end.writeUInt32LE(centralSize, 12); end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, ...centrals, end]);
}

const RANGE_QUERY = (range, from, to, today) => {
  const at = new Date(`${today}T00:00:00Z`);
  const back = (days) => new Date(at.getTime() - days * 86400000).toISOString().slice(0, 10);
  switch (range) {
    case 'today': return { date: today };
    case 'yesterday': return { date: back(1) };
    case 'last7': return { from_date: back(6), to_date: today };
    case 'this_month': return { month: today.slice(0, 7) };
    case 'fy': {
      const year = Number(today.slice(0, 4)) - (Number(today.slice(5, 7)) < 4 ? 1 : 0);
      return { from_date: `${year}-04-01`, to_date: `${year + 1}-03-31` };
    }
    default: return { from_date: from || today, to_date: to || today };
  }
};

function routes(app, { storeOf, clock, formFields, today }) {
  const summaries = [['salereport', saleReport, 'Sale report fetched'], ['purchase/report', purchaseReport, 'Purchase report fetched'],
    ['salereturn/report', saleReturnReport, 'Sale return report fetched'],
    ['purchasereturn/report', purchaseReturnReport, 'Purchase return report fetched']];
  for (const [route, make, message] of summaries) {
    app.get(`/api/bills/${route}`, (req, res) => res.json({ status: true, message, data: make(storeOf(req.query), req.query) }));
  }
  for (const [route, type] of [['sale', 1], ['salereturn', 2], ['purchase', 3], ['purchasereturn', 4]]) {
    app.get(`/api/bills/${route}/entries`, (req, res) => res.json({ status: true, message: 'Entries fetched',
      data: entries(storeOf(req.query), req.query, type) }));
  }

  const jobsOf = (store) => {
    if (!store.exports) {
      store.exports = [];
      store.nextExport = 1;
    }
    return store.exports;
  };
  const REPORT_NAMES = { 1: 'Sale report', 2: 'Sale return report', 3: 'Purchase report', 4: 'Purchase return report' };
  const typesOf = (text) => {
    const types = String(text || '1').split(',').map((t) => Number(t.trim())).filter((t) => t >= 1 && t <= 4);
    return types.length ? types : [1];
  };
  // The days of a range, and the bills of the kinds asked in them.
  const figuresOf = (store, range, from, to, types) => {
    const q = RANGE_QUERY(range, from, to, today());
    const days = q.date ? [q.date, q.date] : q.month ? [`${q.month}-01`, `${q.month}-31`] : [q.from_date, q.to_date];
    const bills = types.flatMap((type) => billsOf(store, q, type));
    return { days, bills, total: bills.reduce((t, b) => t + paiseOf(b.total_amount), 0) };
  };
  const LABELS = { today: 'Today', yesterday: 'Yesterday', last7: 'Last 7 days', this_month: 'This month', fy: 'This financial year', custom: 'Custom' };

  app.get('/api/bills/export/preview', (req, res) => {
    const store = storeOf(req.query);
    const range = String(req.query.range || 'today');
    const types = typesOf(req.query.bill_type);
    const { days, bills, total } = figuresOf(store, range, req.query.from_date, req.query.to_date, types);
    res.json({ status: true, message: 'Export preview', data: { bill_count: bills.length, total_amount: wholeRupees(total),
      range: { key: range, label: LABELS[range] || range, from_date: days[0], to_date: days[1] }, bill_types: types } });
  });

  // A job waits (pending) when asked for and is ready at the next look at the history.
  app.post('/api/bills/export/base64', async (req, res) => {
    const fields = await formFields(req);
    const store = storeOf(fields, req.query);
    const range = String(fields.range || 'today');
    const types = typesOf(fields.bill_type);
    // The app asks by number (1 a spreadsheet, 2 a PDF); a name is taken too.
    const wire = String(fields.type || fields.file_type || '2').trim().toLowerCase();
    const format = wire === '2' || wire === 'pdf' ? 'pdf' : 'xlsx';
    const { days, bills, total } = figuresOf(store, range, fields.from_date, fields.to_date, types);
    const jobs = jobsOf(store);
    const id = store.nextExport++;
    const job = { id, report_name: REPORT_NAMES[types[0]], file_type: format, status: 'pending', can_download: false,
      range_key: range, from_date: days[0], to_date: days[1], bill_types: types, bill_count: bills.length,
      total_amount: wholeRupees(total), file_name: null, file_size: null, error_message: null, created_by: 1,
      created_at: clock().toISOString(), completed_at: null };
    jobs.unshift(job);
    res.json({ status: true, message: 'Export requested', data: { id, status: job.status } });
  });

  const fileOf = (store, job) => {
    const bills = [...store.bills.values()].filter((b) => job.bill_types.includes(b.bill_type) && b.status === '1'
      && b.invoice_date >= job.from_date && b.invoice_date <= job.to_date)
      .sort((a, b) => a.invoice_date.localeCompare(b.invoice_date) || a.id - b.id);
    const total = bills.reduce((t, b) => t + paiseOf(b.total_amount), 0);
    const due = bills.reduce((t, b) => t + paiseOf(b.balance_due_amount), 0);
    if (job.file_type === 'pdf') {
      return pdfOf(`${store.business.bussiness_name}: ${job.report_name}, ${job.from_date} to ${job.to_date}`, [
        `Bills: ${bills.length}`, `Total: Rs ${money(total)}`, `Due: Rs ${money(due)}`, '',
        ...bills.slice(0, 40).map((b) => `${b.invoice_date}  ${invoiceNumber(b)}  ${partyName(b) || ''}  Rs ${b.total_amount}`)]);
    }
    return xlsxOf([['Date', 'Invoice', 'Party', 'Total', 'Paid', 'Due'],
      ...bills.map((b) => [b.invoice_date, invoiceNumber(b), partyName(b) || '', Number(b.total_amount), Number(b.paid_amount),
        Number(b.balance_due_amount)]), ['', '', 'Total', rupees(total), '', rupees(due)]]);
  };

  app.get('/api/bills/export/history', (req, res) => {
    const store = storeOf(req.query);
    const types = req.query.bill_type ? typesOf(req.query.bill_type) : null;
    const search = String(req.query.search || '').trim().toLowerCase();
    for (const job of jobsOf(store)) {
      if (job.status === 'pending' && job.seen) {
        const file = fileOf(store, job);
        Object.assign(job, { status: 'completed', can_download: true, completed_at: clock().toISOString(),
          file_name: `${job.report_name.toLowerCase().replace(/ /g, '_')}_${job.from_date}.${job.file_type}`, file_size: file.length });
      }
      job.seen = true;
    }
    const all = jobsOf(store).filter((j) => (!types || j.bill_types.some((t) => types.includes(t)))
      && (!search || j.report_name.toLowerCase().includes(search)));
    const page = Math.max(1, parseInt(req.query.page, 10) || 1);
    const limit = Math.max(1, parseInt(req.query.limit, 10) || 10);
    res.json({ status: true, message: 'Export history fetched', data: {
      exports: all.slice((page - 1) * limit, page * limit).map(({ seen, ...job }) => job),
      pagination: { page, limit, total: all.length, total_pages: Math.max(1, Math.ceil(all.length / limit)) } } });
  });

  app.get('/api/bills/export/history/:id/download-base64', (req, res) => {
    const store = storeOf(req.query);
    const job = jobsOf(store).find((j) => String(j.id) === req.params.id);
    if (!job || !job.can_download) {
      res.json({ status: false, message: job ? 'The export is not ready yet' : 'Export not found' });
      return;
    }
    res.json({ status: true, message: 'Export file', data: { file_name: job.file_name, base64: fileOf(store, job).toString('base64') } });
  });
}

module.exports = { routes, saleReport, entries, pdfOf, xlsxOf };
