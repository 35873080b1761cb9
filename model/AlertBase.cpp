/*
 * Maps alert kinds to the titles of their boxes and gives the base reporter empty handlers, so a
 * reader given a plain AlertBase reports nothing.
 */
#include "model/AlertBase.h"

namespace orlavo
{

std::string alertTitle (AlertType kind)
{
    switch (kind)
    {
        case unknownSampleTypeAlert:
            return "Unknow Sample Type";
        case unreferencedAudioFileAlert:
            return "Unreferenced Audio File";
        case jsonErrorAlert:
            return "Json Error";
        default:
            return {};
    }
}

void AlertBase::show (AlertType, const std::string&)
{
}

void AlertBase::writeDiagnosticLine (const std::string&)
{
}

} // namespace orlavo
