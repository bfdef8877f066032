'use strict';
// The mobile lookup of the party form: POST user/check_user_exist multipart {mobile_no}.
//   9000000001  a registered user (name, address, mobileNo as a number)
//   9000000002  {status: true} without data; 9000000003 data null; 9000000004 data a text
//   any other   {status: false, message: 'User not found'}
// GET /api/test/party_form/asked?token=T   {numbers: [...]} the numbers looked up per token
// POST /api/test/party_form/reset {token}

const { readRaw, parseMultipart } = require('../multipart');

const USERS = {
  9000000001: { id: 77, name: 'Asha Patil', address: '4 Lake View, Nashik', mobileNo: 9000000001 },
};
const NO_USER_ANSWERS = {
  9000000002: { status: true, message: 'User found' },
  9000000003: { status: true, message: 'User found', data: null },
  9000000004: { status: true, message: 'User found', data: 'Asha Patil' },
};

module.exports = function partyForm(ctx) {
  const asked = new Map(); // token -> numbers
  const tokenOf = (req) => {
    const authorization = req.get('authorization') || '';
    return authorization.startsWith('Bearer ') ? authorization.slice(7) : '';
  };

  ctx.app.post('/api/user/check_user_exist', async (req, res) => {
    const form = parseMultipart(req.get('content-type'), await readRaw(req));
    const part = form ? form.parts.find((p) => p.name === 'mobile_no') : null;
    const number = part ? part.value : '';
    const token = tokenOf(req);
    if (!asked.has(token)) asked.set(token, []);
    asked.get(token).push(number);
    const user = USERS[number];
    if (user) res.json({ status: true, message: 'User found', data: user });
    else if (NO_USER_ANSWERS[number]) res.json(NO_USER_ANSWERS[number]);
    else res.json({ status: false, message: 'User not found' });
  });

  ctx.app.get('/api/test/party_form/asked', (req, res) => {
    res.json({ status: true, numbers: asked.get(String(req.query.token)) || [] });
  });

  ctx.app.post('/api/test/party_form/reset', (req, res) => {
    asked.delete(String((req.body || {}).token));
    res.json({ status: true });
  });
};
