#pragma once

#include <QList>

#include "Rules.h"

// Rules for replies whose blocks and lists may arrive in another shape than expected and
// are then dropped instead of failing the reply. What is inside a block that does arrive
// as an object still follows that record's own rules.
namespace rules {

// A list kept as received, elements untouched; null gives an empty list; any other kind
// fails.
struct RawList {
    using Value = Json;
    static bool read(const Json &value, Value &out, ReadError &error) {
        if (value.is_null()) {
            out = Json::array();
            return true;
        }
        if (!value.is_array()) {
            error = ReadError(QStringLiteral("a list is due, found ") + kindName(value));
            return false;
        }
        out = value;
        return true;
    }
    static Json write(const Value &value) { return value.is_array() ? value : Json::array(); }
};

// A list of JSON whole numbers; null gives an empty list; any other kind, or an element
// that is no whole number, fails.
struct WholeList {
    using Value = QList<qint64>;
    static bool read(const Json &value, Value &out, ReadError &error) {
        out.clear();
        if (value.is_null()) {
            return true;
        }
        if (!value.is_array()) {
            error = ReadError(QStringLiteral("a list is due, found ") + kindName(value));
            return false;
        }
        Value list;
        list.reserve(qsizetype(value.size()));
        for (const Json &element : value) {
            const auto whole = wholeOfNumber(element);
            if (!whole) {
                error =
                    ReadError(QStringLiteral("a whole number is due, found ") + kindName(element));
                error.atIndex(list.size());
                return false;
            }
            list.append(*whole);
        }
        out = std::move(list);
        return true;
    }
    static Json write(const Value &value) {
        Json list = Json::array();
        for (const qint64 whole : value) {
            list.push_back(whole);
        }
        return list;
    }
};

// An object read as R; any other value (a list, a text, null) gives none without failing.
template <class R>
struct ObjectOrNone {
    using Value = std::optional<R>;
    static bool read(const Json &value, Value &out, ReadError &error) {
        out.reset();
        if (!value.is_object()) {
            return true;
        }
        return ObjectOf<R>::read(value, out, error);
    }
    static Json write(const Value &value) { return ObjectOf<R>::write(value); }
};

// A list whose every element must be an object read as R; a value that is no list at all
// gives an empty list without failing.
template <class R>
struct ListOrEmpty {
    using Value = QList<R>;
    static bool read(const Json &value, Value &out, ReadError &error) {
        if (!value.is_array()) {
            out.clear();
            return true;
        }
        return ListOf<R>::read(value, out, error);
    }
    static Json write(const Value &value) { return ListOf<R>::write(value); }
};

// The object elements of a list, each read as R, in order; elements of other kinds are
// skipped, and a value that is no list gives an empty list.
template <class R>
struct ObjectsIn {
    using Value = QList<R>;
    static bool read(const Json &value, Value &out, ReadError &error) {
        out.clear();
        if (!value.is_array()) {
            return true;
        }
        Value list;
        qsizetype index = 0;
        for (const Json &element : value) {
            if (!element.is_object()) {
                audit::dropped(index);
            } else {
                const audit::Step step(index);
                auto result = R::fromJson(element);
                if (!result) {
                    error = result.error();
                    error.atIndex(index);
                    return false;
                }
                list.append(std::move(result).value());
            }
            ++index;
        }
        out = std::move(list);
        return true;
    }
    static Json write(const Value &value) { return ListOf<R>::write(value); }
};

}  // namespace rules
