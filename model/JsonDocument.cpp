/*
 * Builds the parsed value behind a nesting check, turning parser failures into JsonReadError. It
 * also gives readers string lookup and reporting; reporting does nothing when no reporter was
 * given.
 */
#include "model/JsonDocument.h"

#include "model/JsonNesting.h"
#include "model/JsonReadError.h"

namespace orlavo
{

JsonDocument::JsonDocument (const std::string& text, AlertBase* reporterToUse)
    : reporter (reporterToUse)
{
    // Depth is checked first, so a deeply nested text is refused before any part of its tree is
    // built.
    if (! nestsWithin (text, deepestCatalogueNesting))
        throw JsonReadError ("not a JSON text: it nests deeper than " + std::to_string (deepestCatalogueNesting) + " levels");

    try
    {
        value = nlohmann::json::parse (text);
    }
    catch (const nlohmann::json::exception& e)
    {
        // Converting here lets callers see one error type for every text that is refused.
        throw JsonReadError (std::string ("not a JSON text: ") + e.what());
    }
}

std::string JsonDocument::getString (const nlohmann::json& element, const std::string& key) const
{
    if (element.is_object())
    {
        const auto found = element.find (key);

        if (found != element.end())
        {
            // A null member is present, so it reads as the empty text without a missing-key
            // report.
            if (found->is_null())
                return {};

            if (found->is_string())
                return found->get<std::string>();

            throw JsonReadError ("\"" + key + "\" must be a string");
        }
    }

    // Reached both when the element is not an object and when the key is absent.
    reportMissingKey (key);
    return {};
}

void JsonDocument::report (AlertType kind, const std::string& message) const
{
    if (reporter != nullptr)
        reporter->show (kind, message);
}

void JsonDocument::reportMissingKey (const std::string& key) const
{
    report (jsonErrorAlert, "Cannot find key " + key);
}

} // namespace orlavo
