/*
 * Keeps the single set of scanning hooks that the start-up fills in and the scanner box reads; it
 * starts with empty hooks on the first call.
 */
#include "billing/SaleScanHooks.h"

SaleScanHooks &saleScanHooks() {
    static SaleScanHooks hooks;
    return hooks;
}
