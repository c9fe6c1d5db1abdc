// Table-driven tests: every row carries its name.
#pragma once

#include <gtest/gtest.h>

#include <string>

template <class Row> std::string row_name(const testing::TestParamInfo<Row> &info)
{
    return info.param.name;
}
