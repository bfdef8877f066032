'use strict';
// The income and expense book's endpoints, kept per authorization header
// (tokenScripts.js); every request is recorded with its query and body.
//
//   GET    payment/list             per financial_year: 2024-25 has 3 pages, any other year
//                                  1; two entries a page. A page listed by refuse answers
//                                  {status: false}.
//   GET    payment/summary          expenses/summary.json
//   GET    payment/stats            expenses/stats.json (eleven categories)
//   GET    payment/category/list    expenses/categories.json
//   POST   payment/category/upsert  the category saved: the body's id, else a new one
//   DELETE payment/delete/:id       multipart, empty; {status: true}
//   POST   payment/upsert           multipart; the entry as saved, with its parts' values
//   GET    /uploads/expenses/<name> the stored attachments: any .png name is
//                                  expenses/attachments/receipt.png, any .pdf name bill.pdf,
//                                  anything else 404; ?delay=ms holds the answer back.
//
// Test-only endpoints below /api/test/expenses/: script, seen and reset (tokenScripts), and
//   POST refuse {token, financial_year, page}   that page of that year fails from now on.

const path = require('path');
const tokenScripts = require('../tokenScripts');

const PAGES = { '2024-25': 3 };

function listPage(req, res, scope) {
  const year = String(req.query.financial_year || '');
  const page = Number(req.query.page) || 1;
  if (scope.refused.has(`${year}#${page}`)) {
    res.json({ status: false, message: `Page ${page} of ${year} refused` });
    return;
  }
  const start = Number(year.slice(0, 4)) || 2000;
  const totalPages = PAGES[year] || 1;
  const data = [1, 2].map((n) => ({
    id: start * 100 + page * 10 + n,
    reference_type: '2',
    income_expense_category_id: 5,
    attachment: [],
    bussiness_id: 501,
    total_amount: String(100 * n),
    payment_mode_id: 12,
    payment_name: 'Petty Cash',
    payment_date: `${start}-0${4 + page}-1${n}`,
    transaction_type: n === 1 ? 'debit' : 'credit',
    category_name: `Year ${year} page ${page}`,
  }));
  res.json({ status: true, message: 'Entries', total: totalPages * 2, page, limit: 100, totalPages, data });
}

function categorySaved(req, res, scope) {
  const body = req.body || {};
  scope.nextCategory = (scope.nextCategory || 900) + 1;
  res.json({
    success: true,
    message: 'Category saved',
    data: {
      id: body.id === undefined ? scope.nextCategory : body.id,
      type: String(body.type || ''),
      reference_id: body.reference_id,
      parent_id: null,
      name: body.name,
      transaction_type: body.transaction_type,
    },
  });
}

function entrySaved(req, res, scope, parts) {
  const field = (name) => {
    const part = (parts || []).find((p) => p.name === name && !p.filename);
    return part ? part.value : null;
  };
  scope.nextEntry = (scope.nextEntry || 7000) + 1;
  const id = field('id') ? Number(field('id')) : scope.nextEntry;
  res.json({
    success: true,
    message: 'Entry saved',
    data: {
      id,
      reference_type: field('reference_type'),
      income_expense_category_id: Number(field('income_expense_category_id')) || null,
      attachment: (parts || []).filter((p) => p.filename).map((p) => `uploads/expenses/${p.filename}`),
      total_amount: field('total_amount'),
      payment_mode_id: Number(field('payment_mode_id')) || null,
      payment_date: field('payment_date'),
      utr: field('utr'),
      remark: field('remark'),
      transaction_type: field('transaction_type'),
    },
  });
}

// route name, method, express path, default answer
const ROUTES = [
  ['payment/list', 'get', '/api/payment/list', listPage],
  ['payment/summary', 'get', '/api/payment/summary', 'expenses/summary.json'],
  ['payment/stats', 'get', '/api/payment/stats', 'expenses/stats.json'],
  ['payment/category/list', 'get', '/api/payment/category/list', 'expenses/categories.json'],
  ['payment/category/upsert', 'post', '/api/payment/category/upsert', categorySaved],
  ['payment/delete', 'delete', '/api/payment/delete/:id', { status: true, message: 'Entry deleted' }],
  ['payment/upsert', 'post', '/api/payment/upsert', entrySaved],
];

module.exports = function expenses(ctx) {
  const scopes = tokenScripts(ctx, 'expenses', ROUTES, () => ({ refused: new Set() }));
  ctx.state.expenses = scopes;
  ctx.app.get('/uploads/expenses/:name', (req, res) => {
    const name = String(req.params.name);
    const kind = path.extname(name).toLowerCase();
    const file = { '.png': 'receipt.png', '.pdf': 'bill.pdf' }[kind];
    const answer = () => {
      if (!file) {
        res.status(404).type('text/plain').send('Not found');
        return;
      }
      res.type(kind === '.png' ? 'image/png' : 'application/pdf')
        .sendFile(path.join(ctx.fixturesDir, 'expenses', 'attachments', file));
    };
    const delay = Math.min(Number(req.query.delay) || 0, 10000);
    if (delay > 0) setTimeout(answer, delay);
    else answer();
  });
  ctx.app.post('/api/test/expenses/refuse', (req, res) => {
    const { token, financial_year: year, page } = req.body || {};
    if (typeof token !== 'string') {
      res.status(400).json({ status: false, message: 'token required' });
      return;
    }
    const key = `Bearer ${token}`;
    if (!scopes.has(key)) {
      scopes.set(key, { refused: new Set(), scripts: new Map(), seen: new Map() });
    }
    scopes.get(key).refused.add(`${year}#${Number(page) || 1}`);
    res.json({ status: true });
  });
};
