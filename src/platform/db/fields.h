#pragma once
// The field classes, one per kind of column. Each converts values its own way (see field.h).

#include "binary_fields.h"
#include "boolean_field.h"
#include "date_time_fields.h"
#include "field.h"
#include "float_fields.h"
#include "integer_fields.h"
#include "string_fields.h"
