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
//                              was queued; the download sends exports/report.pdf (a
//                              PDF job) or exports/sales.xlsx as base64 under the job's
//                              file name. The jobs of exports/export_files.json (scripted
//                              as a history) download in the shapes of FILE_SHAPES.
//   GET bills/export/preview   bill_count by range: PREVIEW_COUNTS (0 for yesterday)
//   other routes               the fixture in ROUTES
//
// Test-only endpoints below /api/test/bills/: script, seen and reset (tokenScripts.js).

const fs = require('fs');
const path = require('path');
const recordIdOnly = require('../businessKeys');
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
  ['export/preview', 'get', '/api/bills/export/preview', null],
  ['export/history', 'get', '/api/bills/export/history', null],
  ['export/download', 'get', '/api/bills/export/history/:id/download-base64', null],
];

const PREVIEW_COUNTS = { today: 3, yesterday: 0, last7: 12, this_month: 48, fy: 148, custom: 5 };

// Download replies of the jobs of exports/export_files.json, by job id: the file under each
// content key, as a data URL with line breaks, as a bare text, too short to be a file, and
// under two keys (the PDF under the earlier one).
const FILE_SHAPES = {
  701: (b64) => ({ base64: b64 }),
  702: (b64) => ({ file_base64: b64, note: 'x' }),
  703: (b64) => ({ file: b64 }),
  704: (b64) => ({ content: b64 }),
  705: (b64) => ({ data: b64 }),
  706: (b64) => ({ base64: `data:application/pdf;base64,${b64.match(/.{1,76}/g).join('\r\n')}` }),
  707: (b64) => b64,
  708: () => ({ base64: 'A'.repeat(99) }),
  // The earlier key wins over a later, longer one.
  709: (b64, other) => ({ content: other, file_base64: b64 }),
};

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
  const salesXlsx = () => fs.readFileSync(path.join(ctx.fixturesDir, 'exports', 'sales.xlsx'));
  const fileJobs = JSON.parse(fs.readFileSync(path.join(ctx.fixturesDir, 'exports', 'export_files.json'), 'utf8')).data.exports;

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
    'export/preview'(req, res) {
      const key = String(req.query.range || '');
      const count = PREVIEW_COUNTS[key] === undefined ? 0 : PREVIEW_COUNTS[key];
      res.json({ status: true, message: 'Export preview', data: { bill_count: count, total_amount: count * 100, range: { key, label: key, from_date: req.query.from_date || null, to_date: req.query.to_date || null }, bill_types: [Number(req.query.bill_type) || 1] } });
    },
    'export/download'(req, res, scope) {
      const id = String(req.params.id);
      const fixed = fileJobs.find((j) => String(j.id) === id);
      if (fixed && FILE_SHAPES[id]) {
        const data = FILE_SHAPES[id](reportPdf().toString('base64'), salesXlsx().toString('base64'));
        res.json({ status: true, message: 'ok', data: typeof data === 'string' ? data : { file_name: fixed.file_name, ...data } });
        return;
      }
      const job = fixed || scope.jobs.find((j) => String(j.id) === id);
      const excel = job && String(job.file_type).toLowerCase() !== 'pdf' && !String(job.file_name || '').toLowerCase().endsWith('.pdf');
      const bytes = excel ? salesXlsx() : reportPdf();
      res.json({ status: true, message: 'ok', data: { file_name: job ? job.file_name : 'report.pdf', base64: bytes.toString('base64') } });
    },
  };

  // The bill lists are kept per business_id: a business's record id finds none.
  const refusals = {
    bills: (req) => (recordIdOnly(ctx.fixturesDir, (req.query || {}).business_id)
      ? { status: false, message: 'Business not found' } : null),
  };
  const routes = ROUTES.map(([route, method, expressPath, fixture]) => [
    route, method, expressPath, fixture || generated[route], refusals[route]]);
  ctx.state.bills = tokenScripts(ctx, 'bills', routes, () => ({ jobs: [] }));
};
