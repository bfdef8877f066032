#pragma once

// Record types that state objects declare lists of but that no reply fills: they carry no
// fields and are never read from or written to JSON.

struct CountryModel {};
struct CountryData {};
struct CountryModelForCodeData {};
struct UserListData {};
struct ContactFecthListData {};
struct VarientItem {};
struct PurchseInvoiceExtraCharge {};
struct Product {};
struct ProductBillItem {};
