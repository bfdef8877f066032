#pragma once

#include <QString>

#include <optional>

// A point on the map, in degrees.
struct MapPoint {
    double latitude = 0;
    double longitude = 0;

    friend bool operator==(const MapPoint &, const MapPoint &) = default;
};

namespace MapCoordinates {

// Where the map opens when no position can be had: New Delhi.
constexpr MapPoint kFallback{28.6139, 77.2090};
constexpr double kZoom = 15.5;

// Latitude clamped into [-90, 90]; longitude wrapped into [-180, 180).
MapPoint rule(double latitude, double longitude);

// The typed texts, trimmed: a point made by the rule when both are finite numbers within
// [-90, 90] and [-180, 180]; nothing otherwise.
std::optional<MapPoint> parseTyped(const QString &latitude, const QString &longitude);

// Exactly six decimals.
QString text(double degrees);

}  // namespace MapCoordinates
