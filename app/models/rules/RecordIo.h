#pragma once

#include "Schema.h"

// Defines a record's fromJson and toJson from its schema, for records that need nothing
// beyond the schema. Use in the record's .cpp, after the schema constant.
#define TANDIRO_RECORD_IO(Type, kSchema)                              \
    rules::ReadResult<Type> Type::fromJson(const rules::Json &json) { \
        return rules::readRecord<Type>(json, kSchema);                \
    }                                                                 \
    rules::Json Type::toJson() const {                                \
        return rules::writeRecord(*this, kSchema);                    \
    }
