'use strict';
// The two keys of the fixture businesses: a record's `id` and its `business_id` differ, and
// the routes that are keyed by business take only the latter. recordIdOnly(value) tells
// whether value is some fixture business's record id (and no business's business_id), so a
// route can refuse a request that was keyed by the wrong one.

const fs = require('fs');
const path = require('path');

const FILES = [
  'business_state/businesses.json',
  'business_state/businesses_inactive.json',
  'business_state/notice_businesses.json',
  'business/my_business.json',
  'dashboard/businesses.json',
  'more/businesses.json',
];

let keys = null;

function load(fixturesDir) {
  const recordIds = new Set();
  const businessIds = new Set();
  const visit = (node) => {
    if (Array.isArray(node)) {
      node.forEach(visit);
    } else if (node && typeof node === 'object') {
      if ('bussiness_name' in node && 'id' in node && 'business_id' in node) {
        recordIds.add(String(node.id));
        businessIds.add(String(node.business_id));
      }
      Object.values(node).forEach(visit);
    }
  };
  for (const file of FILES) {
    try {
      visit(JSON.parse(fs.readFileSync(path.join(fixturesDir, file), 'utf8')));
    } catch (_err) {
      // a missing fixture adds no keys
    }
  }
  for (const id of businessIds) recordIds.delete(id);
  return recordIds;
}

module.exports = function recordIdOnly(fixturesDir, value) {
  if (!keys) keys = load(fixturesDir);
  return value !== undefined && value !== null && keys.has(String(value).trim());
};
