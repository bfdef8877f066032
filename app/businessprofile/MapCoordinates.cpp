/*
 * Normalises map positions, reads typed ones and formats degrees for display. parseTyped rejects
 * bad input first and then passes the numbers through rule, so both ways of making a point share
 * one range.
 */
#include "businessprofile/MapCoordinates.h"

#include <cmath>

namespace MapCoordinates {

MapPoint rule(double latitude, double longitude) {
    MapPoint point;
    point.latitude = std::clamp(latitude, -90.0, 90.0);
    if (longitude < -180.0 || longitude >= 180.0) {
        // Shifting by 180 lets fmod wrap: 190 gives 370, then 10, then -170. fmod keeps the sign,
        // so -190 gives -10, is lifted to 350 and ends as 170.
        double wrapped = std::fmod(longitude + 180.0, 360.0);
        if (wrapped < 0) {
            wrapped += 360.0;
        }
        longitude = wrapped - 180.0;
    }
    point.longitude = longitude;
    return point;
}

std::optional<MapPoint> parseTyped(const QString &latitude, const QString &longitude) {
    bool latOk = false;
    bool lngOk = false;
    const double lat = latitude.trimmed().toDouble(&latOk);
    const double lng = longitude.trimmed().toDouble(&lngOk);
    if (!latOk || !lngOk || !std::isfinite(lat) || !std::isfinite(lng) || lat < -90 || lat > 90 ||
        lng < -180 || lng > 180) {
        return std::nullopt;
    }
    return rule(lat, lng);
}

QString text(double degrees) {
    // -0.0000001 would read "-0.000000".
    const double rounded = std::round(degrees * 1e6) / 1e6;
    // Negative zero compares equal to 0, so this test swaps it for plain zero.
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 6);
}

}  // namespace MapCoordinates
