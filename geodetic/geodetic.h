// The whole text interface of the geodetic library.
#pragma once

#include "geodetic/angles.h"
#include "geodetic/datum_transform.h"
#include "geodetic/ecef.h"
#include "geodetic/errors.h"
#include "geodetic/matrix.h"
#include "geodetic/output_decimals.h"
#include "geodetic/transverse_mercator.h"
#include "geodetic/vincenty.h"
