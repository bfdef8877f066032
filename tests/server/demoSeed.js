'use strict';
// The demo business's starting data, made rather than typed: a catalogue of a few hundred
// items over several units (some sold by batch, some by serial number, every ninth without a
// barcode yet, for the stickers) and every GST slab,
// a few parties, and the sale and purchase lines of the past week. The same seed always
// gives the same data, so a run can be told apart from the next only by what was saved.
//
// seedDemo(businessId, now, offset) -> {stock: [row], parties: [party], bills: [{fields, products}]}
// offset shifts every stock, batch, serial and party id, so the businesses of one run never
// share an id. Dates are the shop's (India Standard Time) days before `now`.
// The bills are in the shape the app saves them (multipart fields and product lines), so
// the demo store keeps them through the same road as a bill the app saves.

const UNITS = {
  pcs: { unit_id: 1, unit_name: 'Piece', unit_short_name: 'pcs' },
  kg: { unit_id: 3, unit_name: 'Kilo Gram', unit_short_name: 'kg' },
  ltr: { unit_id: 4, unit_name: 'Litre', unit_short_name: 'ltr' },
  pkt: { unit_id: 5, unit_name: 'Packet', unit_short_name: 'pkt' },
  btl: { unit_id: 6, unit_name: 'Bottle', unit_short_name: 'btl' },
  box: { unit_id: 7, unit_name: 'Box', unit_short_name: 'box' },
  strip: { unit_id: 8, unit_name: 'Strip', unit_short_name: 'strip' },
  ctn: { unit_id: 9, unit_name: 'Carton', unit_short_name: 'ctn' },
  plt: { unit_id: 10, unit_name: 'Plate', unit_short_name: 'plt' },
};

// category, GST slab, HSN, unit, tracking, price range in rupees, base names, variants
const FAMILIES = [
  ['Grains', 0, '1006', 'kg', 'none', [40, 140], ['Basmati Rice', 'Sona Masoori Rice', 'Wheat Flour', 'Toor Dal', 'Moong Dal', 'Chana Dal', 'Urad Dal', 'Poha', 'Rava', 'Besan'], ['1 kg', '5 kg']],
  ['Fresh', 0, '0701', 'kg', 'none', [20, 120], ['Onion', 'Potato', 'Tomato', 'Ginger', 'Garlic', 'Green Chilli', 'Lemon', 'Banana'], ['500 g', '1 kg']],
  ['Dairy', 5, '0402', 'pkt', 'batch', [25, 120], ['Toned Milk', 'Curd', 'Paneer', 'Butter', 'Ghee', 'Buttermilk'], ['200 ml', '500 ml', '1 l']],
  ['Spices', 5, '0910', 'pkt', 'none', [30, 260], ['Turmeric Powder', 'Red Chilli Powder', 'Coriander Powder', 'Garam Masala', 'Cumin Seeds', 'Mustard Seeds', 'Black Pepper', 'Cardamom'], ['50 g', '100 g', '200 g']],
  ['Tea and Coffee', 5, '0902', 'pkt', 'none', [60, 480], ['Assam Tea', 'Masala Tea', 'Green Tea', 'Filter Coffee', 'Instant Coffee'], ['100 g', '250 g', '500 g']],
  ['Oils', 5, '1512', 'ltr', 'batch', [110, 260], ['Sunflower Oil', 'Mustard Oil', 'Groundnut Oil', 'Rice Bran Oil', 'Coconut Oil'], ['1 l', '5 l']],
  ['Snacks', 12, '2106', 'pkt', 'batch', [10, 90], ['Salted Chips', 'Bhujia', 'Roasted Peanuts', 'Khakhra', 'Banana Chips', 'Mixture'], ['Small', 'Large']],
  ['Medicines', 12, '3004', 'strip', 'batch', [18, 160], ['Paracetamol 500', 'Cough Syrup', 'Antacid', 'Vitamin C', 'ORS Sachet', 'Pain Balm'], ['Strip of 10', 'Strip of 15']],
  ['Personal Care', 18, '3401', 'pcs', 'none', [25, 380], ['Bath Soap', 'Shampoo', 'Toothpaste', 'Face Wash', 'Hair Oil', 'Body Lotion', 'Talcum Powder', 'Shaving Cream'], ['Small', 'Medium', 'Family']],
  ['Household', 18, '3402', 'pcs', 'none', [20, 320], ['Detergent Powder', 'Dishwash Bar', 'Floor Cleaner', 'Toilet Cleaner', 'Glass Cleaner', 'Mosquito Coil', 'Agarbatti', 'Matchbox'], ['Small', 'Large']],
  ['Stationery', 12, '4820', 'pcs', 'none', [5, 150], ['Notebook', 'Ball Pen', 'Pencil Box', 'Eraser', 'Geometry Box', 'Sketch Pens'], ['Single', 'Pack of 5']],
  ['Beverages', 28, '2202', 'btl', 'batch', [20, 110], ['Cola', 'Lemon Soda', 'Orange Drink', 'Energy Drink', 'Soda Water'], ['250 ml', '600 ml', '2 l']],
  ['Electronics', 18, '8517', 'pcs', 'imei_serial', [299, 14999], ['Feature Phone', 'Smart Phone', 'Power Bank', 'Bluetooth Speaker', 'Earbuds'], ['Black', 'Blue']],
  ['Appliances', 28, '8516', 'pcs', 'imei_serial', [899, 6999], ['Electric Kettle', 'Mixer Grinder', 'Steam Iron', 'Hair Dryer'], ['Standard']],
  ['Bakery', 5, '1905', 'pcs', 'batch', [20, 180], ['Bread', 'Bun', 'Pav', 'Cake Slice', 'Muffin', 'Toast'], ['Small', 'Large']],
  ['Frozen', 5, '0710', 'pkt', 'batch', [60, 320], ['Green Peas', 'Sweet Corn', 'Mixed Vegetables', 'Veg Nuggets', 'Ice Cream Tub'], ['Small', 'Large']],
  ['Baby Care', 12, '9619', 'pkt', 'none', [80, 650], ['Diapers', 'Baby Wipes', 'Baby Soap', 'Baby Powder', 'Baby Oil', 'Rash Cream'], ['Small', 'Medium', 'Large']],
  ['Hardware', 18, '8205', 'pcs', 'none', [30, 900], ['Screwdriver', 'Hammer', 'Pliers', 'Measuring Tape', 'Torch', 'Extension Board', 'LED Bulb', 'Padlock'], ['Small', 'Large']],
  ['Cosmetics', 28, '3304', 'pcs', 'none', [99, 899], ['Lipstick', 'Kajal', 'Nail Polish', 'Perfume', 'Deodorant', 'Compact Powder'], ['Shade 1', 'Shade 2', 'Shade 3']],
  ['Biscuits', 18, '1905', 'pkt', 'none', [10, 60], ['Glucose Biscuits', 'Cream Biscuits', 'Marie Biscuits', 'Salted Crackers', 'Cookies', 'Rusk'], ['Small', 'Family']],
];

// name, phone, type (1 customer, 2 supplier), state code and PAN of a GST number, address,
// state, city: suppliers inside the state and one outside it.
const PARTIES = [
  ['Ravi Traders', '9876543210', 2, '27', 'ABCDE1234F', '12 MG Road, Pune', 'Maharashtra', 'Pune'],
  ['Meena Joshi', '9988776655', 1, null, null, 'Kothrud, Pune', 'Maharashtra', 'Pune'],
  ['Kulkarni Wholesale', '9822011122', 2, '27', 'AAFCK5678L', 'Market Yard, Pune', 'Maharashtra', 'Pune'],
  ['Anita Desai', '9123456780', 1, null, null, '7 Park Street, Pune', 'Maharashtra', 'Pune'],
  ['Suresh Patil', '9765432109', 1, null, null, 'Aundh, Pune', 'Maharashtra', 'Pune'],
  ['Fresh Farms Supply', '9811122233', 2, '27', 'AAGFF9012M', 'Hadapsar, Pune', 'Maharashtra', 'Pune'],
  ['Bengaluru Spice Co', '9845012345', 2, '29', 'AABCB4321K', 'KR Market, Bengaluru', 'Karnataka', 'Bengaluru'],
];

// A GST number with its check character: state code, PAN, entity number 1, "Z".
function gstinOf(stateCode, pan) {
  const chars = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ';
  const body = `${stateCode}${pan}1Z`;
  let sum = 0;
  for (let i = 0; i < body.length; i += 1) {
    const product = chars.indexOf(body[i]) * (i % 2 ? 2 : 1);
    sum += Math.floor(product / 36) + (product % 36);
  }
  return body + chars[(36 - (sum % 36)) % 36];
}

// A small fixed-seed generator (mulberry32), so every run starts from the same data.
function randomOf(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const money = (paise) => (paise / 100).toFixed(2);
const IST = 330 * 60000;
// The shop's calendar day of an instant.
const day = (date) => new Date(date.getTime() + IST).toISOString().slice(0, 10);

function unitEntry(unit, salePaise, purchasePaise, mrpPaise, conversion, isBase) {
  return {
    mrp: mrpPaise / 100, is_base: isBase ? 1 : 0, unit_id: unit.unit_id, base_qty: conversion, unit_name: unit.unit_name,
    allow_sale: 1, allow_purchase: 1, conversion_qty: conversion, parent_unit_id: null,
    sale_price: salePaise / 100, purchase_price: purchasePaise / 100, is_default_sale: isBase ? 1 : 0,
    unit_short_name: unit.unit_short_name, is_default_purchase: isBase ? 1 : 0, unit_order: isBase ? 1 : 2,
  };
}

function seedStock(businessId, now, rand, offset) {
  const rows = [];
  let stockId = 5001 + offset;
  let batchId = 7001 + offset;
  let serialId = 9001 + offset;
  FAMILIES.forEach(([category, gst, hsn, unitKey, tracking, [low, high], names, variants], familyIndex) => {
    names.forEach((name, nameIndex) => {
      variants.forEach((variant, variantIndex) => {
        const unit = UNITS[unitKey];
        const span = high - low;
        const rupees = low + Math.round(span * (variantIndex + 1) / variants.length * (0.6 + 0.4 * rand()));
        const salePaise = rupees * 100;
        const mrpPaise = Math.round(salePaise * 1.08 / 100) * 100;
        const purchasePaise = Math.round(salePaise * 0.8);
        const id = stockId;
        stockId += 1;
        const units = [unitEntry(unit, salePaise, purchasePaise, mrpPaise, 1, true)];
        if (unitKey === 'pkt' || unitKey === 'btl') {
          // A carton of twelve, under the item's own unit.
          units.push({ ...unitEntry(UNITS.ctn, salePaise * 12 * 0.95, purchasePaise * 12 * 0.95, mrpPaise * 12, 12, false),
            parent_unit_id: unit.unit_id });
        }
        const batches = [];
        const imei = [];
        let onHand = 20 + Math.floor(rand() * 80);
        if (tracking === 'batch') {
          onHand = 0;
          for (let b = 0; b < 2; b += 1) {
            const made = new Date(now.getTime() - (90 - b * 40) * 86400000);
            const expires = new Date(made.getTime() + 365 * 86400000);
            const remaining = 10 + Math.floor(rand() * 40);
            onHand += remaining;
            batches.push({
              mrp: mrpPaise / 100, batch_id: batchId, mfg_date: made.toISOString(), qty_sold: 0, is_expired: 0,
              sale_price: salePaise / 100 + b, expiry_date: expires.toISOString(),
              batch_number: `B${familyIndex + 1}${String(batchId).slice(-3)}`, qty_received: remaining,
              unit_pricing: [units[0]], qty_remaining: remaining,
              days_to_expiry: Math.round((expires - now) / 86400000), purchase_price: purchasePaise / 100,
              is_expiring_soon: 0, received_unit_id: unit.unit_id,
            });
            batchId += 1;
          }
        } else if (tracking === 'imei_serial') {
          onHand = 4;
          for (let s = 0; s < onHand; s += 1) {
            imei.push({
              id: serialId, imei_number: `35${String(familyIndex)}${String(id)}${String(serialId).padStart(6, '0')}`,
              serial_number: `SN-${serialId}`, batch_number: null, purchase_date: day(new Date(now.getTime() - 30 * 86400000)),
              warranty_expiry: day(new Date(now.getTime() + 335 * 86400000)), status: 'available', sold_in_bill_id: null,
              createdAt: new Date(now.getTime() - 30 * 86400000).toISOString(),
            });
            serialId += 1;
          }
        }
        rows.push({
          stock_id: id, shop_id: Number(businessId), variant_id: id, menu_label_id: null, pos_type: 'retail',
          brand_id: familyIndex + 1, category_id: String(familyIndex + 1), sub_category_id: null,
          stock_product_id: id, description: `${category}: ${name}`, tracking_type: tracking, food_type: null,
          product_type: 1, imei, qty_on_hand: onHand.toFixed(3), barcode: id % 9 === 0 ? null : `890${String(1000000000 + id * 7919).slice(-9)}${(id % 10)}`,
          unit_type: unit.unit_name, images: [], purchase_price_type: 2, CustomsalePrice: money(salePaise),
          CustomsalepurchasePrice: money(purchasePaise), sale_price_type: 1, sale_discount: '0',
          mrp: money(mrpPaise), sale_price: money(salePaise), purchase_price: money(purchasePaise),
          wholesale_price: null, units, min_wholesale_qty: null, gst_percent: `${gst}.00`,
          gstAmount: money(Math.round(salePaise * gst / 100)), cess_percent: 0, low_stock_alert: 5,
          is_low_stock: onHand <= 5 ? 1 : 0, last_updated: now.toISOString(), variant_name: variant,
          sku: `${name.replace(/[^A-Za-z]/g, '').slice(0, 4).toUpperCase()}-${nameIndex}${variantIndex}`,
          hsn, product_id: id, product_name: name, label: [], batches, thumbnail: null,
          is_inventory_manage: 1, iskot_allow: null,
        });
      });
    });
  });
  return rows;
}

function seedParties(businessId, now, offset) {
  return PARTIES.map(([name, phone, type, stateCode, pan, address, state, city], i) => ({
    id: 3101 + offset + i, user_id: 1, bussiness_id: Number(businessId), party_name: name, contact_number: phone,
    party_type: type, gst_number: stateCode ? gstinOf(stateCode, pan) : null, pan_number: pan, address,
    state, city, credit_limit: type === 2 ? '50000' : '5000', opening_balance: '0.00',
    pincode: city === 'Pune' ? '411001' : '560002', contact_person_name: null, birthday: null, status: 1,
    createdAt: new Date(now.getTime() - 60 * 86400000).toISOString(), updatedAt: now.toISOString(),
  }));
}

// Lines of a bill as the app saves them: tax-exclusive rates, a batch list for batch items
// and the chosen serial numbers for serial items.
function lineOf(row, qty, rand, billType) {
  const gst = Number(row.gst_percent);
  const pricePaise = Math.round(Number(billType === 3 ? row.purchase_price : row.sale_price) * 100);
  const rate = (pricePaise / (100 + gst)).toFixed(2);
  const line = {
    stock_id: row.stock_id, quantity: String(qty), product_name: row.product_name, rate: Number(rate),
    hsn: row.hsn, gst_pct: gst, unit_id: row.units[0].unit_id, stock_reduce_qty: qty, imei_items: [], batch: [],
  };
  if (row.tracking_type === 'batch') {
    const batch = row.batches[Math.floor(rand() * row.batches.length)];
    line.batch = [{ batch_id: batch.batch_id, batch_number: batch.batch_number, qty, unit: row.units[0].unit_short_name,
      unit_id: row.units[0].unit_id, base_qty: qty, price: Number(rate) }];
  }
  if (row.tracking_type === 'imei_serial') {
    const free = row.imei.filter((s) => s.status === 'available').slice(0, qty);
    line.quantity = String(free.length);
    line.stock_reduce_qty = free.length;
    line.imei_items = free.map((s) => ({ imei_id: s.id, imei_number: s.imei_number }));
  }
  return line;
}

function seedBills(businessId, now, stock, parties, rand) {
  const bills = [];
  const sellable = stock.filter((row) => row.tracking_type !== 'imei_serial');
  const serials = stock.filter((row) => row.tracking_type === 'imei_serial');
  for (let daysAgo = 7; daysAgo >= 1; daysAgo -= 1) {
    const date = new Date(now.getTime() - daysAgo * 86400000);
    const count = 5 + Math.floor(rand() * 5);
    for (let n = 0; n < count; n += 1) {
      const purchase = n === 0 && daysAgo % 3 === 0;
      const billType = purchase ? 3 : 1;
      const products = [];
      const lines = 1 + Math.floor(rand() * 4);
      for (let l = 0; l < lines; l += 1) {
        const row = sellable[Math.floor(rand() * sellable.length)];
        if (products.some((p) => p.stock_id === row.stock_id)) continue;
        products.push(lineOf(row, purchase ? 10 + Math.floor(rand() * 20) : 1 + Math.floor(rand() * 3), rand, billType));
      }
      if (!purchase && n === 1 && serials.length) {
        const line = lineOf(serials[(daysAgo + n) % serials.length], 1, rand, billType);
        if (line.imei_items.length) products.push(line);
      }
      const suppliers = parties.filter((p) => p.party_type === 2);
      const customers = parties.filter((p) => p.party_type === 1);
      const party = purchase ? suppliers[daysAgo % suppliers.length]
        : (n % 3 === 0 ? customers[(daysAgo + n) % customers.length] : null);
      const hour = 9 + Math.floor((n * 11) / count);
      const fields = {
        bussiness_id: String(businessId), bill_type: String(billType), is_gst: '1', status: '1',
        products: JSON.stringify(products),
        // By the business's payment accounts: 11 the cash drawer, 21 the shop's UPI.
        payment_mode: party ? '11' : (n % 2 ? '21' : '11'),
        payment_status: party ? 'due' : (n % 2 ? 'upi' : 'cash'),
        gst_type: 'cgst_sgst', discount_value: '0', discount_type: 'flat',
        invoice_date: day(date), invoice_time: `${String(hour).padStart(2, '0')}:${String((n * 7) % 60).padStart(2, '0')}:00`,
      };
      if (party) fields.party_id = String(party.id);
      else fields.party_name = 'Walk In Customer';
      // Walk-in bills are paid in full; a party's bill is paid in part or left due.
      fields.received_amount = party ? (n % 2 ? 'half' : '0') : 'all';
      bills.push({ fields, products });
    }
  }
  return bills;
}

function seedDemo(businessId, now = new Date(), offset = 0) {
  const rand = randomOf(20240401);
  const stock = seedStock(businessId, now, rand, offset);
  const parties = seedParties(businessId, now, offset);
  const bills = seedBills(businessId, now, stock, parties, rand);
  return { stock, parties, bills, units: Object.values(UNITS) };
}

// The payment accounts of a demo business, in the shapes the server keeps them: the cash
// drawer, a bank account with the UPI ID saved beside it (one group), a UPI ID of its own
// (a group of one, which the accounts page shows with its QR code) and a card terminal.
function demoAccounts(businessId, name) {
  const handle = name.toLowerCase().replace(/[^a-z]/g, '');
  return [
    { id: 11, payment_method_id: 1, type: 'CASH', group_id: null, name: 'Cash', bussiness_id: businessId,
      cashier_name: 'Counter 1', auto_drawer_open: '1', is_default: true, tab_label: 'Cash' },
    { id: 41, payment_method_id: 4, type: 'BANK', group_id: 7, name: 'State Bank', bussiness_id: businessId,
      bank_name: 'State Bank', account_holder: name, account_no: '00112233445566', ifsc: 'SBIN0001234', branch: 'MG Road',
      account_type: '2', account_type_label: 'Current', is_default: true, tab_label: 'Bank' },
    { id: 21, payment_method_id: 2, type: 'UPI', group_id: 7, name: 'Shop UPI', bussiness_id: businessId,
      upi_id: `${handle}@okbank`, upi_url: `upi://pay?pa=${handle}@okbank`, provider_name: 'BHIM', is_default: true,
      tab_label: 'UPI' },
    { id: 22, payment_method_id: 2, type: 'UPI', group_id: 8, name: 'Owner UPI', bussiness_id: businessId,
      upi_id: `owner.${handle}@oksbi`, upi_url: `upi://pay?pa=owner.${handle}@oksbi`, provider_name: 'Google Pay',
      is_default: false, tab_label: 'UPI' },
    { id: 31, payment_method_id: 3, type: 'CARD', group_id: null, name: 'Card terminal', bussiness_id: businessId,
      terminal_id: 'T-1001', merchant_id: 'M-77', connection_type: 'usb', provider_name: 'Pine Labs', is_default: true,
      tab_label: 'Card' },
  ];
}

module.exports = { seedDemo, gstinOf, UNITS, day, demoAccounts };
