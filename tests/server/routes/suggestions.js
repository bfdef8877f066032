'use strict';
// Product-name suggestions for the autocomplete field, below /api/test/suggest/:
//
//   GET  products?keyword=X   {status, data: [{name}]}: the names that hold X (any case);
//                             answered after the delay scripted for X (0 when none).
//   POST script {keyword, delay}  delays the answer for that keyword, in ms.
//   GET  asks                 {asks: [keyword, ...]} in the order they arrived.
//   POST reset                forgets asks and delays.
// Kept per authorization header, so test programs running side by side stay apart; the
// test's own calls name theirs in the query as `as` ("Bearer <token>").

const NAMES = ['Basmati Rice', 'Basmati Rice 5kg', 'Brown Rice', 'Rice Flour', 'Ricotta',
  'Paneer', 'Paneer Tikka'];

module.exports = function suggestions(ctx) {
  const scopes = new Map();
  const scopeOf = (req) => {
    const key = String(req.query.as || req.get('authorization') || '');
    if (!scopes.has(key)) scopes.set(key, { asks: [], delays: new Map() });
    return scopes.get(key);
  };

  ctx.app.get('/api/test/suggest/products', (req, res) => {
    const scope = scopeOf(req);
    const keyword = String(req.query.keyword || '');
    scope.asks.push(keyword);
    const q = keyword.trim().toLowerCase();
    const data = NAMES.filter((n) => n.toLowerCase().includes(q)).map((name) => ({ name }));
    setTimeout(() => res.json({ status: true, data }), scope.delays.get(keyword) || 0);
  });

  ctx.app.post('/api/test/suggest/script', (req, res) => {
    scopeOf(req).delays.set(String(req.body.keyword), Number(req.body.delay) || 0);
    res.json({ status: true });
  });

  ctx.app.get('/api/test/suggest/asks', (req, res) => {
    res.json({ status: true, asks: scopeOf(req).asks });
  });

  ctx.app.post('/api/test/suggest/reset', (req, res) => {
    scopes.delete(String(req.query.as || req.get('authorization') || ''));
    res.json({ status: true });
  });
};
