#pragma once

#include "model/AlertBase.h"

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

namespace orlavo
{

// The deepest a catalogue text nests: its list, and each record's object of plain values.
constexpr size_t deepestCatalogueNesting = 2;

// A parsed JSON value together with the reporter that hears about missing keys. The catalogue
// readers are built on it.
class JsonDocument
{
public:
    // A null value and no reporter: the start of a reader filled by hand.
    JsonDocument() = default;

    // Parses one JSON value (compact or not). Throws JsonReadError when the text is not JSON, or
    // when it nests deeper than deepestCatalogueNesting: that is found before any tree is built,
    // where the first level past the bound opens.
    JsonDocument (const std::string& text, AlertBase* reporter);

    virtual ~JsonDocument() = default;

    const nlohmann::json& getValue() const noexcept { return value; }

    // Forgets the parsed value (it becomes null) once a reader has taken its records from it:
    // a reader is kept for the whole run, and a large catalogue's tree would be kept with it.
    void releaseValue() noexcept { nlohmann::json().swap (value); }
    AlertBase* getReporter() const noexcept { return reporter; }

    // The member as text: the empty text for null, the string's text, and JsonReadError for any
    // other type. When the element is not an object or lacks the key, "Cannot find key " + key
    // is reported as a JSON error and the result is the empty text.
    std::string getString (const nlohmann::json& element, const std::string& key) const;

    // Sends one report to the reporter, when there is one.
    void report (AlertType kind, const std::string& message) const;

    // The report for a key that an element lacks.
    void reportMissingKey (const std::string& key) const;

private:
    nlohmann::json value;
    AlertBase* reporter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JsonDocument)
};

} // namespace orlavo
