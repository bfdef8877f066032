'use strict';
// The bill lists, parties, payments and ledger, report and export endpoints of the
// business state. Everything is kept per authorization header, as in business.js.
//
// Default answers:
//   GET bills                  generated pages. Business-wide (no party_id): business
//                              "57" has 25 bills, any other business 12, order_id
//                              "B<business>-<n>". Per party: party P has, of bill type
//                              t, PARTY_COUNTS[t] bills with id P*10000 + t*1000 + n.
//                              The bill_type query (one type or a comma list) filters.
//                              Parties of dues/party_bills.json list those bills instead,
//                              pageSize a page.
//   GET bills/payment/list     party P: 3 pages of 5 payments (party 312: 12 pages), then
//                              empty pages; parties of dues/party_payments.json their
//                              payments on page 1, then none
//   POST bills/export/base64   queues an export job; GET bills/export/history lists the
//                              queued jobs (newest first; the fixture when none was
//                              queued), a job finishes on the second listing after it
//                              was queued; the download sends exports/report.pdf as
//                              base64 under the job's file name
//   other routes               the fixture in ROUTES
//
// Test-only endpoints below /api/test/bills/: script, seen and reset (tokenScripts.js).

const fs = require('fs');
const path = require('path');
const tokenScripts = require('../tokenScripts');

const PARTY_COUNTS = { 1: 23, 2: 3, 3: 0, 4: 0 };

// route name, method, express path, default fixture (null: generated)
const ROUTES = [
  ['bills', 'get', '/api/bills', null],
  ['invoice_list', 'post', '/api/bussiness/invoice_list', 'bills/invoice_list.json'],
  ['party/list', 'post', '/api/bussiness/party/list', 'parties/party_list.json'],
  ['party/save', 'post', '/api/bussiness/party/save', 'parties/party_saved.json'],
  ['payment/list', 'get', '/api/bills/payment/list', null],
  ['getledger', 'get', '/api/bills/getledger', 'dues/ledger.json'],
  ['payment/add', 'post', '/api/bills/payment/add', 'dues/payment_added.json'],
  ['multipayment/add', 'post', '/api/bills/multipayment/add', 'dues/payment_added.json'],
  ['salereport', 'get', '/api/bills/salereport', 'reports/sale_report.json'],
  ['purchase/report', 'get', '/api/bills/purchase/report', 'reports/purchase_report.json'],
  ['salereturn/report', 'get', '/api/bills/salereturn/report', 'reports/sale_return_report.json'],
  ['purchasereturn/report', 'get', '/api/bills/purchasereturn/report', 'reports/purchase_return_report.json'],
  ['sale/entries', 'get', '/api/bills/sale/entries', 'report_entries/sale_entries.json'],
  ['salereturn/entries', 'get', '/api/bills/salereturn/entries', 'report_entries/sale_entries.json'],
  ['purchase/entries', 'get', '/api/bills/purchase/entries', 'report_entries/sale_entries.json'],
  ['purchasereturn/entries', 'get', '/api/bills/purchasereturn/entries', 'report_entries/sale_entries.json'],
  ['export/base64', 'post', '/api/bills/export/base64', null],
  ['export/preview', 'get', '/api/bills/export/preview', 'exports/export_preview.json'],
  ['export/history', 'get', '/api/bills/export/history', null],
  ['export/download', 'get', '/api/bills/export/history/:id/download-base64', null],
];

function pageOf(list, query) {
  const page = Math.max(1, parseInt(query.page, 10) || 1);
  const limit = Math.max(1, parseInt(query.limit, 10) || 10);
  return {
    page,
    limit,
    rows: list.slice((page - 1) * limit, page * limit),
    totalPages: Math.max(1, Math.ceil(list.length / limit)),
  };
}

function businessBills(businessId) {
  const count = businessId === '57' ? 25 : 12;
  const bills = [];
  for (let n = 1; n <= count; n += 1) {
    bills.push({
      id: Number(businessId) * 1000 + n,
      order_id: `B${businessId}-${n}`,
      bussiness_id: Number(businessId),
      bill_type: 1,
      payment_status: 'due',
      total_amount: `${100 + n}.00`,
      due_amount: `${100 + n}.00`,
    });
  }
  return bills;
}

function partyBills(partyId, types) {
  const bills = [];
  for (const t of types) {
    for (let n = 1; n <= (PARTY_COUNTS[t] || 0); n += 1) {
      bills.push({
        id: partyId * 10000 + t * 1000 + n,
        order_id: `P${partyId}-${t}-${n}`,
        bill_type: t,
        party_id: partyId,
        due_amount: '10.00',
      });
    }
  }
  return bills;
}

module.exports = function bills(ctx) {
  const fixtureOf = (name) => JSON.parse(fs.readFileSync(path.join(ctx.fixturesDir, 'dues', name), 'utf8'));
  const fixedBills = fixtureOf('party_bills.json');
  const fixedPayments = fixtureOf('party_payments.json');
  const reportPdf = () => fs.readFileSync(path.join(ctx.fixturesDir, 'exports', 'report.pdf'));

  const generated = {
    bills(req, res) {
      const q = req.query;
      if (q.party_id === undefined) {
        const page = pageOf(businessBills(String(q.business_id)), q);
        res.json({ status: true, message: 'Bills fetched', data: { bills: page.rows, page: page.page, limit: page.limit, total: businessBills(String(q.business_id)).length, totalPages: page.totalPages } });
        return;
      }
      const types = String(q.bill_type || '1').split(',').map((t) => Number(t.trim()));
      const fixed = fixedBills[String(q.party_id)];
      const all = fixed
        ? fixed.bills.filter((b) => types.includes(Number(b.bill_type)))
        : partyBills(Number(q.party_id), types);
      const page = pageOf(all, fixed ? { ...q, limit: fixed.pageSize } : q);
      res.json({ status: true, message: 'Bills fetched', data: { bills: page.rows, total: all.length, totalPages: String(page.totalPages) } });
    },
    'payment/list'(req, res) {
      const page = Math.max(1, parseInt(req.query.page, 10) || 1);
      const fixed = fixedPayments[String(req.query.party_id)];
      if (fixed) {
        res.json({ status: true, message: 'Payments', data: { payments: page === 1 ? fixed : [] } });
        return;
      }
      const payments = [];
      if (page <= (String(req.query.party_id) === '312' ? 12 : 3)) {
        for (let n = 1; n <= 5; n += 1) payments.push({ id: page * 100 + n, amount: '50.00', payment_mode: 'UPI' });
      }
      res.json({ status: true, message: 'Payments', data: { payments } });
    },
    'export/base64'(req, res, scope, parts) {
      const field = (name) => ((parts || []).find((p) => p.name === name) || {}).value;
      const id = 900 + scope.jobs.length;
      scope.jobs.unshift({
        id, report_name: 'Sale report', file_type: field('type') === '2' ? 'pdf' : 'xlsx',
        status: 'pending', can_download: false, range_key: field('range') || null,
        bill_types: [Number(field('bill_type')) || 1], file_name: null, listings: 0,
      });
      res.json({ status: true, message: 'Export queued' });
    },
    'export/history'(req, res, scope) {
      if (!scope.jobs.length) {
        ctx.sendFixture(res, 'exports/export_history.json');
        return;
      }
      for (const job of scope.jobs) {
        job.listings += 1;
        if (job.listings >= 2) {
          job.status = 'completed';
          job.can_download = true;
          job.file_name = `sale_report_${job.id}.${job.file_type}`;
        } else if (job.listings === 1 && job.status === 'pending') {
          job.status = 'processing';
        }
      }
      const exports = scope.jobs.map(({ listings, ...job }) => job);
      res.json({ status: true, message: 'Export history fetched', data: { exports, pagination: { page: 1, limit: 10, total: exports.length, total_pages: 1 } } });
    },
    'export/download'(req, res, scope) {
      const job = scope.jobs.find((j) => String(j.id) === String(req.params.id));
      res.json({ status: true, message: 'ok', data: { file_name: job ? job.file_name : 'report.pdf', base64: reportPdf().toString('base64') } });
    },
  };

  const routes = ROUTES.map(([route, method, expressPath, fixture]) => [
    route, method, expressPath, fixture || generated[route]]);
  ctx.state.bills = tokenScripts(ctx, 'bills', routes, () => ({ jobs: [] }));
};
