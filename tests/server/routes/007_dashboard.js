'use strict';
// The dashboard's paging business: business_id "735" has 35 bills, generated here with
// parties, dates and every bill state, so a tall dashboard pages through four pages.
// Other businesses fall through to bills.js. Loaded before it (file names sort).
// D735-2 is a debit note (a purchase return, bill_type 4) with something still due, so its
// card offers the edit badge; GET bills/getbill/D735-2 answers it with one returned item.
//
// Test-only endpoints below /api/test/dashboard/:
//   GET  seen?token=T   {pages: [page, ...], bills: [id, ...]}  the pages of business 735
//                       asked for, in order, and the ids of every bills/getbill/:id asked for
//   POST reset {token}

const PAGING_BUSINESS = '735';
const PAGING_COUNT = 35;
const PARTIES = ['Ravi Traders', 'Meena Stores', '', null, 'Anil Kumar Sharma'];
const DEBIT_NOTE = 2;

function pagingBills() {
  const bills = [];
  for (let n = 1; n <= PAGING_COUNT; n += 1) {
    const party = PARTIES[n % PARTIES.length];
    const status = n % 7 === 0 ? '2' : n % 11 === 0 ? '3' : '1';
    const due = n % 3 === 0 ? '0.00' : `${(n * 12.5).toFixed(2)}`;
    bills.push({
      id: 735000 + n,
      invoice_id: String(n),
      invoice_prefix: 'INV-',
      order_id: `D735-${n}`,
      bussiness_id: 735,
      bill_type: n === DEBIT_NOTE ? 4 : 1,
      balance_due_amount: due,
      payment_status: due === '0.00' ? 'paid' : 'due',
      invoice_date: `2024-05-${String((n % 28) + 1).padStart(2, '0')}T10:15:00.000Z`,
      total_amount: `${(250 + n * 17.25).toFixed(2)}`,
      status,
      party_name: party,
      contact_number: party ? `98200${String(10000 + n)}` : null,
      need_settlement: 2,
    });
  }
  return bills;
}

module.exports = function dashboard(ctx) {
  const pages = new Map(); // authorization -> [page]
  const billAsks = new Map(); // authorization -> [bill id of bills/getbill/:id, decoded]

  ctx.app.get('/api/bills', (req, res, next) => {
    const q = req.query;
    if (String(q.business_id) !== PAGING_BUSINESS || q.party_id !== undefined) {
      next();
      return;
    }
    const authorization = req.get('authorization') || '';
    const page = Math.max(1, parseInt(q.page, 10) || 1);
    const limit = Math.max(1, parseInt(q.limit, 10) || 10);
    if (!pages.has(authorization)) pages.set(authorization, []);
    pages.get(authorization).push(page);
    const all = pagingBills();
    res.json({
      status: true,
      message: 'Bills fetched',
      data: {
        bills: all.slice((page - 1) * limit, page * limit),
        page,
        limit,
        total: all.length,
        totalPages: Math.ceil(all.length / limit),
      },
    });
  });

  // Every bill load of any business is recorded with its id as the server read it.
  ctx.app.get('/api/bills/getbill/:id', (req, res, next) => {
    const authorization = req.get('authorization') || '';
    if (!billAsks.has(authorization)) billAsks.set(authorization, []);
    billAsks.get(authorization).push(String(req.params.id));
    next();
  });

  ctx.app.get('/api/bills/getbill/:id', (req, res, next) => {
    if (String(req.params.id) !== `D735-${DEBIT_NOTE}`) {
      next();
      return;
    }
    const listed = pagingBills()[DEBIT_NOTE - 1];
    res.json({
      status: true,
      message: 'Bill',
      data: {
        bill: Object.assign({}, listed, {
          party_id: null, gst_type: 'cgst_sgst', invoice_time: '10:15', note: null,
          extra_charges: [], payments: [],
          bill_items: [{ id: 1, stock_id: 101, unit_id: 1, gst_pct: 0, product_name: 'Tea',
                         qty: 1, rate: Number(listed.total_amount) }],
        }),
      },
    });
  });

  const tokenOf = (req, res) => {
    const token = (req.body && req.body.token) || req.query.token;
    if (typeof token !== 'string' || token === '') {
      res.status(400).json({ status: false, message: 'token required' });
      return null;
    }
    return token;
  };

  ctx.app.get('/api/test/dashboard/seen', (req, res) => {
    const token = tokenOf(req, res);
    if (token === null) return;
    res.json({
      status: true,
      pages: pages.get(`Bearer ${token}`) || [],
      bills: billAsks.get(`Bearer ${token}`) || [],
    });
  });

  ctx.app.post('/api/test/dashboard/reset', (req, res) => {
    const token = tokenOf(req, res);
    if (token === null) return;
    pages.delete(`Bearer ${token}`);
    billAsks.delete(`Bearer ${token}`);
    res.json({ status: true });
  });
};
