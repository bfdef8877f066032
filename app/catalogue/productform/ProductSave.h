#pragma once

#include "catalogue/productform/ProductSavePayload.h"

class ServiceAdd;

// The product form's save once its first checks passed: the connection check, the field
// validators and the save checks, the request through the business state, and what the
// form does with the answer. One save at a time per form: presses while one is checking
// or sending are ignored.
namespace ProductSave {

// What the form and the business state hold right now, as the save reads it.
productsave::SaveInputs inputsOf(const ServiceAdd *form);

// From the save button, after the name and unit checks.
void submit(ServiceAdd *form);
// The checks after the connection check, the request and its answer.
void _validateAndSubmit(ServiceAdd *form);

}  // namespace ProductSave
