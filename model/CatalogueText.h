#pragma once

#include "model/JsonDocument.h"
#include "model/NameTables.h"

#include <string>
#include <vector>

namespace orlavo
{

// The pieces between delimiters, in order; empty pieces are dropped ("A;;B;" gives A and B).
std::vector<std::string> splitString (const std::string& text, char delimiter);

// True when the text can be used as one file name inside the asset folder: valid UTF-8, not
// empty, not "." or "..", no "/", "\" or ":", no control character, and left unchanged by
// juce::File::createLegalFileName. Catalogue names become file names, so nothing else may pass.
bool isPlainFileName (const std::string& name);

// The table's value for the text (exact, case-sensitive). A miss gives 0 and is reported as an
// unknown sample type with "File : " + sample name + " / type : " + text.
int32_t lookUpReportedType (const NameTable& table, const std::string& text, const JsonDocument& document,
                            const std::string& sampleName);

// The report for a catalogue name that is not a plain file name.
void reportUnsafeFileName (const JsonDocument& document, const std::string& name);

} // namespace orlavo
