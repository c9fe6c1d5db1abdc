// The tables of the whole-program tests: a row names a scenario, sets up
// its run, lists the steps that drive the program, and says what it
// expects. What the actions are and mean is each test file's own.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// One action of a file's own (its enum Do) and the text it acts with.
template <class Do> struct Step {
    Do what;
    std::vector<std::string> args = {};
};

template <class Step, class Setup, class Expected> struct Scenario {
    std::string name; // the case's name: letters, digits and _
    Setup setup;
    std::vector<Step> steps;
    Expected expected;
};

// A parameterised case is shown by its row's name...
template <class Step, class Setup, class Expected>
void PrintTo(const Scenario<Step, Setup, Expected> &scenario, std::ostream *out)
{
    *out << scenario.name;
}

// ...and named after it: the last argument of INSTANTIATE_TEST_SUITE_P.
struct ScenarioName {
    template <class Info> std::string operator()(const Info &info) const { return info.param.name; }
};
