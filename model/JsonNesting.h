#pragma once

#include <cstddef>
#include <string_view>

namespace orlavo
{

// Whether a JSON text nests no deeper than `deepest` levels of arrays and objects, the outermost
// value being level 1: a check made before the text's tree is built, so that a text nested deeper
// is refused where its first level past the bound opens, in one pass that keeps nothing, however
// long and deep the text. A text that is not JSON is for the parse that follows to refuse; this
// only promises that the parse goes no deeper than the bound. Pure; any thread.
bool nestsWithin (std::string_view text, size_t deepest);

} // namespace orlavo
