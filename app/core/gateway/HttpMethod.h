#pragma once

#include <QByteArray>

// The request methods of the server API. `delete` is a keyword, hence `delete_`.
enum class HttpMethod { get, post, put, patch, delete_ };

inline QByteArray httpMethodName(HttpMethod method) {
    switch (method) {
        case HttpMethod::get:
            return "GET";
        case HttpMethod::post:
            return "POST";
        case HttpMethod::put:
            return "PUT";
        case HttpMethod::patch:
            return "PATCH";
        case HttpMethod::delete_:
            return "DELETE";
    }
    return "GET";
}
