'use strict';
// Sign-in by one-time code, the sign-in slides and the forced-update check.
//
//   POST /api/auth/sendotp      multipart {country_code, mobile_no}: status true for a
//        10-digit number, else false with a message
//   POST /api/auth/verifyotp    multipart {country_code, mobile_no, otp, fcm, voip_token,
//        device_info, appversion, deviceos, device_id}: with the demo code the account
//        of the number (the demo number signs in as "demo-token", the administrator's
//        number with is_admin 1 and a new token "admin-<n>" each time, any other as
//        "otp-<number>"); another code: status false, "Invalid OTP"
//   GET  /api/setting/login_screen_img   four slides
//   POST /api/setting/force_updates      multipart {platform}: no update unless scripted
//   POST /api/user/update_profile        multipart {data, profile_image?}: status true,
//        data.profile_photo "uploads/profile/<file name>" when a picture came
//   POST /api/common/statelistlist       multipart {country_id}: two states
//   POST /api/common/submitfeedback      multipart {description, rate, appVersion}:
//        status false with "msg" when the description is empty
//
// Test-only endpoints below /api/test/auth/:
//   POST script {mobile_no, route: "verifyotp", status?, body}  answers the number's
//        verifications with the body, until reset
//   POST script {token, route, status?, body}  answers that token's requests of route
//        (force_updates, update_profile, statelistlist, submitfeedback), until reset
//   GET  seen?mobile_no=N   {sendotp: [fields], verifyotp: [fields]} oldest first
//   GET  seen?token=T       {<route>: [fields]}; file parts appear as {file: name}
//   POST reset {mobile_no?, token?}

const { readRaw, parseMultipart } = require('../multipart');

const DEMO_MOBILE = '9800000000';
const ADMIN_MOBILE = '9800000001';
const DEMO_CODE = '123456';

module.exports = function auth(ctx) {
  const { app } = ctx;
  // The sessions of the one account the server marks as an administrator of the system;
  // each sign-in has a token of its own, so tests side by side keep apart.
  const adminSessions = new Set();
  ctx.state.isAdministrator = (token) => adminSessions.has(token);
  const seen = new Map(); // scope -> {route -> [fields]}
  const scripts = new Map(); // scope -> {route -> {status, body}}

  const scopeOf = (key) => {
    if (!seen.has(key)) seen.set(key, {});
    return seen.get(key);
  };
  const remember = (key, route, fields) => {
    const scope = scopeOf(key);
    (scope[route] = scope[route] || []).push(fields);
  };

  // The text fields of a multipart body, by name.
  const formFields = async (req) => {
    const form = parseMultipart(req.get('content-type'), await readRaw(req));
    const fields = {};
    for (const part of form ? form.parts : []) {
      if (part.name === null) continue;
      fields[part.name] = part.filename === null ? part.value : { file: part.filename };
    }
    return fields;
  };

  const scripted = (key, route, res) => {
    const mine = scripts.get(key);
    const script = mine && mine[route];
    if (!script) return false;
    res.status(script.status).json(script.body);
    return true;
  };

  app.post('/api/auth/sendotp', async (req, res) => {
    const fields = await formFields(req);
    const mobile = fields.mobile_no || '';
    remember(`mobile:${mobile}`, 'sendotp', fields);
    if (!/^\d{10}$/.test(mobile)) {
      res.json({ status: false, message: 'Please enter a valid mobile number' });
      return;
    }
    res.json({ status: true, message: 'OTP sent successfully' });
  });

  app.post('/api/auth/verifyotp', async (req, res) => {
    const fields = await formFields(req);
    const mobile = fields.mobile_no || '';
    remember(`mobile:${mobile}`, 'verifyotp', fields);
    // The code is a one-time secret even here: it never reaches the server's output.
    console.log(`verifyotp ${mobile}: ${Object.keys(fields).join(', ')}`);
    if (scripted(`mobile:${mobile}`, 'verifyotp', res)) return;
    if (fields.otp !== DEMO_CODE) {
      res.json({ status: false, message: 'Invalid OTP' });
      return;
    }
    const demo = mobile === DEMO_MOBILE;
    const admin = mobile === ADMIN_MOBILE;
    const adminToken = admin ? `admin-${adminSessions.size + 1}` : null;
    if (admin) adminSessions.add(adminToken);
    const results = {
      id: demo ? 1 : admin ? 2 : Number(mobile.slice(-6)),
      token: demo ? 'demo-token' : admin ? adminToken : `otp-${mobile}`,
      mobile_no: mobile,
      device_id: `device-${mobile}`,
      user_name: demo ? 'Demo' : admin ? 'Admin' : '',
      profile_photo: '',
      referral_code: `REF${mobile.slice(-4)}`,
    };
    if (admin) results.is_admin = 1;
    res.json({ status: true, message: 'Login successfully', results });
  });

  app.get('/api/setting/login_screen_img', (_req, res) => {
    const slide = (id, title) => ({
      id, image: `uploads/slides/${id}.png`, title, sub_title: '', status: 'active',
      createdAt: '2026-01-01T00:00:00.000Z', updatedAt: null,
    });
    res.json({
      success: true,
      message: 'Slides',
      data: [slide(1, 'Sales'), slide(2, 'Billing'), slide(3, 'Payments'), slide(4, 'Retail')],
    });
  });

  // The signed-in routes: recorded and scriptable per token.
  const signedIn = (route, answer) => async (req, res) => {
    const fields = await formFields(req);
    const authorization = req.get('authorization') || '';
    const token = authorization.startsWith('Bearer ') ? authorization.slice(7) : '';
    remember(`token:${token}`, route, fields);
    if (scripted(`token:${token}`, route, res)) return;
    res.json(answer(fields));
  };
  const tokenRoutes = ['force_updates', 'update_profile', 'statelistlist', 'submitfeedback'];

  app.post('/api/setting/force_updates', signedIn('force_updates', () => ({ success: true, message: 'No update' })));
  app.post('/api/user/update_profile', signedIn('update_profile', (fields) => ({
    status: true,
    message: 'Profile updated',
    data: fields.profile_image ? { profile_photo: `uploads/profile/${fields.profile_image.file}` } : {},
  })));
  app.post('/api/common/statelistlist', signedIn('statelistlist', () => ({
    status: true,
    message: 'States',
    results: [
      { id: 1, state_name: 'Maharashtra', gst_code: '27', country_id: 101, country_name: 'India' },
      { id: 2, state_name: 'Gujarat', gst_code: '24', country_id: 101, country_name: 'India' },
    ],
  })));
  app.post('/api/common/submitfeedback', signedIn('submitfeedback', (fields) => (
    fields.description ? { status: true, msg: 'Thanks' } : { status: false, msg: 'Please write your feedback' })));

  app.post('/api/test/auth/script', (req, res) => {
    const { mobile_no: mobile, token, route, status, body } = req.body || {};
    const key = tokenRoutes.includes(route) ? `token:${token}` : `mobile:${mobile}`;
    if (!['verifyotp', ...tokenRoutes].includes(route) || (typeof mobile !== 'string' && typeof token !== 'string')) {
      res.status(400).json({ status: false, message: 'route and mobile_no or token required' });
      return;
    }
    if (!scripts.has(key)) scripts.set(key, {});
    scripts.get(key)[route] = { status: Number(status) || 200, body: body === undefined ? {} : body };
    res.json({ status: true });
  });

  app.get('/api/test/auth/seen', (req, res) => {
    const key = req.query.token !== undefined ? `token:${req.query.token}` : `mobile:${req.query.mobile_no}`;
    res.json({ status: true, ...(seen.get(key) || {}) });
  });

  app.post('/api/test/auth/reset', (req, res) => {
    const { mobile_no: mobile, token } = req.body || {};
    for (const key of [`mobile:${mobile}`, `token:${token}`]) {
      seen.delete(key);
      scripts.delete(key);
    }
    res.json({ status: true });
  });

  console.log(`demo sign-in: mobile number ${DEMO_MOBILE}, one-time code ${DEMO_CODE}`);
  console.log(`administrator sign-in: mobile number ${ADMIN_MOBILE}, one-time code ${DEMO_CODE}`);
};
