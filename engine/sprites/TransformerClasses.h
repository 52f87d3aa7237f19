#pragma once
// The concrete transformers and the two path records, as the drawable class set holds them.

namespace Kesto {

class ClassesSet;

// Registers the 33 concrete transformer classes and the two path records in their order; the
// abstract bases stay out, so data can name only transformers that make executers.
void registerTransformerClasses(ClassesSet& set);

} // namespace Kesto
