/*
 * Defines the reflection description of Date and enters it into the default class set during
 * static initialisation.
 */
#include "engine/time/Date.h"

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(Date, "Date", nullptr)

void Date::registerClass(ClassesSet& set) { set.registerClass(&Date::classDesc()); }

namespace {

[[maybe_unused]] const bool s_dateRegistered = [] {
    Date::registerClass(ClassesSet::staticDefault());
    return true;
}();

} // namespace

} // namespace Kesto
