'use strict';
// An account that starts without a business, for the onboarding path: the business list
// is empty until a registration arrives, then holds that business under review (status
// 2). Support topics and tickets are answered per token too. Only requests whose token
// starts with "onboarding-" are answered here; every other request goes on to the
// routes of business.js and common.js.
//
// Test-only endpoints below /api/test/onboarding/:
//   POST reset {token, topics?, refuseAdd?, refuseTicket?}
//        starts the token over: no business, the given topics (two by default),
//        refuseAdd answers registrations with {status: false, message}, refuseTicket
//        answers tickets with {success: false}
//   GET  seen?token=T   {adds: [[{name, filename, value}]], tickets: [body], topicLoads: n,
//                        listLoads: n}

const { readRaw, parseMultipart } = require('../multipart');

const PREFIX = 'Bearer onboarding-';
const DEFAULT_TOPICS = [
  { id: 11, module_id: 3, subject: 'Business under review', status: 1 },
  { id: 12, module_id: 3, subject: 'Account suspended', status: 1 },
];

module.exports = function onboarding(ctx) {
  const scopes = new Map();
  const fresh = (options) => ({
    businesses: [],
    nextId: 301,
    topics: options.topics || DEFAULT_TOPICS,
    refuseAdd: options.refuseAdd || null,
    refuseTicket: Boolean(options.refuseTicket),
    adds: [],
    tickets: [],
    topicLoads: 0,
    listLoads: 0,
  });
  const scopeOf = (authorization) => {
    if (!scopes.has(authorization)) scopes.set(authorization, fresh({}));
    return scopes.get(authorization);
  };
  const ours = (req) => (req.get('authorization') || '').startsWith(PREFIX);

  ctx.app.post('/api/bussiness/my_bussinesses', async (req, res, next) => {
    if (!ours(req)) return next();
    const scope = scopeOf(req.get('authorization'));
    await readRaw(req);
    scope.listLoads += 1;
    res.json({ success: true, message: 'Business list', data: scope.businesses });
  });

  ctx.app.post('/api/bussiness/business_add', async (req, res, next) => {
    if (!ours(req)) return next();
    const scope = scopeOf(req.get('authorization'));
    const multipart = parseMultipart(req.headers['content-type'], await readRaw(req));
    const parts = multipart ? multipart.parts.map((p) => ({
      name: p.name, filename: p.filename, value: p.filename ? null : p.value,
    })) : [];
    scope.adds.push(parts);
    if (scope.refuseAdd) {
      res.json({ status: false, message: scope.refuseAdd });
      return;
    }
    const field = (name) => {
      const part = parts.find((p) => p.name === name);
      return part ? part.value : null;
    };
    const id = scope.nextId++;
    scope.businesses.push({
      id,
      business_id: id,
      bussiness_name: field('bussiness_name'),
      owner_name: field('owner_name'),
      address_1: field('address_1'),
      gst: field('gst'),
      gst_no: field('gst_no'),
      contact_details: field('contact_details'),
      registration_date: field('registration_date'),
      book_start_date: field('book_start_date'),
      status: 2,
      created_at: '2025-03-05T10:00:00.000Z',
      category_mappings: [],
    });
    res.json({ status: true, message: 'Business saved successfully', business_id: id });
  });

  ctx.app.get('/api/support/topics', (req, res, next) => {
    if (!ours(req)) return next();
    const scope = scopeOf(req.get('authorization'));
    scope.topicLoads += 1;
    res.json({ success: true, data: { topics: scope.topics } });
  });

  ctx.app.post('/api/support/ticket', (req, res, next) => {
    if (!ours(req)) return next();
    const scope = scopeOf(req.get('authorization'));
    scope.tickets.push(req.body || {});
    res.json(scope.refuseTicket ? { success: false } : { success: true, message: 'Ticket raised' });
  });

  ctx.app.post('/api/test/onboarding/reset', (req, res) => {
    const body = req.body || {};
    if (typeof body.token !== 'string') {
      res.status(400).json({ status: false, message: 'token required' });
      return;
    }
    scopes.set(`Bearer ${body.token}`, fresh(body));
    res.json({ status: true });
  });

  ctx.app.get('/api/test/onboarding/seen', (req, res) => {
    const scope = scopeOf(`Bearer ${req.query.token}`);
    res.json({
      status: true,
      adds: scope.adds,
      tickets: scope.tickets,
      topicLoads: scope.topicLoads,
      listLoads: scope.listLoads,
    });
  });
};
