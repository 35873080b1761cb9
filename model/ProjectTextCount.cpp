/*
 * Checks a project file's text against the limits while it is being parsed, without building the
 * JSON value. It also works out how many bytes the largest project within the limits can take as
 * text. ListCounter receives nlohmann's SAX events and keeps one frame per open object or array,
 * holding its role and element count. Each arriving value gets a role from its parent's role and
 * the last key. A list is refused the moment its running count passes a bound, and finish applies
 * the bounds that need several lists' final lengths; countProjectText drives the parse, optionally
 * through StoppableText so that a set stop flag ends it with a failed result.
 */
#include "model/ProjectTextCount.h"

#include "model/JsonValues.h"
#include "model/ProjectLimits.h"
#include "model/Score.h"
#include "model/SectionTemplate.h"
#include "model/StoppableText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace orlavo
{

namespace
{
// What a value stands for in a project file, as far as the counts care.
enum class Role
{
    // Any value outside the counted lists, including everything beneath an element that is not a
    // part.
    other,
    top,
    score,
    sections,
    events,
    parts,
    part,
    loops,
    eventIds
};

bool isList (Role role) noexcept
{
    // The five roles whose values are counted as lists; top, score and part are containers whose
    // members are told apart by key.
    return role == Role::sections || role == Role::events || role == Role::parts || role == Role::loops || role == Role::eventIds;
}

Role elementRole (Role list) noexcept
{
    // Only elements of parts get a role of their own, so that their loopList and eventList can be
    // found; elements of every other list are other.
    return list == Role::parts ? Role::part : Role::other;
}

Role memberRole (Role object, const std::string& key)
{
    // So an object under "events" is counted like an array, one element per member, whatever its
    // keys.
    if (isList (object))
        return elementRole (object); // a list written as an object: its values are its elements

    if (object == Role::top)
        return key == "sections" ? Role::sections : key == "score" ? Role::score
                                                                   : Role::other;

    if (object == Role::score)
        return key == "events" ? Role::events : key == "parts" ? Role::parts
                                                               : Role::other;

    if (object == Role::part)
        return key == "loopList" ? Role::loops : key == "eventList" ? Role::eventIds
                                                                    : Role::other;

    return Role::other;
}

// Counts the lists as the parser meets them; returning false stops the parse.
class ListCounter final : public nlohmann::json_sax<nlohmann::json>
{
public:
    explicit ListCounter (const ProjectLimits& limitsToUse)
        : limits (limitsToUse)
    {
    }

    bool null() override { return scalar (true); }
    bool boolean (bool) override { return scalar (false); }
    bool number_integer (number_integer_t) override { return scalar (false); }
    bool number_unsigned (number_unsigned_t) override { return scalar (false); }
    bool number_float (number_float_t, const string_t&) override { return scalar (false); }
    bool string (string_t&) override { return scalar (false); }
    bool binary (binary_t&) override { return scalar (false); }

    bool start_object (std::size_t) override { return open (true); }
    bool start_array (std::size_t) override { return open (false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key (string_t& name) override
    {
        // The parser reports keys only inside an object, so a frame is open here; the role is
        // stored until that member's value arrives.
        auto& frame = frames.back();
        frame.memberRole = memberRole (frame.role, name);
        return true;
    }

    bool parse_error (std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        // Stops the parse; finish then reports the text as malformed.
        refusal = "not a JSON text";
        return false;
    }

    // The counts that only the whole text can tell.
    juce::Result finish() const
    {
        if (! refusal.empty())
            return juce::Result::fail (refusal);

        // Example: with 2 sections and 6 events per section, 13 events fail.
        if (events > sections * limits.maxEventsPerSection)
            return juce::Result::fail ("more events than its sections hold");

        // A text with no sections list counts 0 sections, so any event or part then fails.
        if (parts > sections)
            return juce::Result::fail ("more parts than sections");

        return juce::Result::ok();
    }

private:
    struct Frame
    {
        Role role;
        bool isObject;
        Role memberRole = Role::other;
        // Elements seen so far, counted as each arrives, so a list is refused at the element that
        // passes its bound.
        size_t count = 0;
    };

    // The role of the value that arrives now, after counting it as an element of its list. A
    // later score replaces an earlier one, and what it counted with it.
    bool arrive (Role& role)
    {
        // A value with no open frame is the whole text.
        role = Role::top;

        if (! frames.empty())
        {
            auto& parent = frames.back();
            role = parent.isObject ? parent.memberRole : elementRole (parent.role);

            // The element is counted on arrival, before its own contents are parsed.
            if (isList (parent.role) && ! within (parent.role, ++parent.count))
                return false;
        }

        if (role == Role::score)
            events = parts = 0;

        return true;
    }

    bool open (bool isObject)
    {
        Role role;

        if (! arrive (role))
            return false;

        // Refused here, before the parser keeps anything for a level past the bound.
        if (frames.size() >= deepestProjectNesting)
        {
            refusal = tooDeepProjectNesting;
            return false;
        }

        frames.push_back ({ role, isObject });
        return true;
    }

    // A single value is a list of one; null is an empty list.
    bool scalar (bool isNull)
    {
        Role role;
        return arrive (role) && (! isList (role) || settle (role, isNull ? 0 : 1));
    }

    bool close()
    {
        // Copied before pop_back, which destroys the frame.
        const auto frame = frames.back();
        frames.pop_back();
        // The closing count is checked again in settle, which records it for sections, events and
        // parts.
        return ! isList (frame.role) || settle (frame.role, frame.count);
    }

    // A list's final length replaces what an earlier list under the same key gave.
    bool settle (Role role, size_t count)
    {
        if (! within (role, count))
            return false;

        // Loop and event-id lengths are only bounded, not kept, since finish needs no total of
        // them.
        if (role == Role::sections)
            sections = count;
        else if (role == Role::events)
            events = count;
        else if (role == Role::parts)
            parts = count;

        return true;
    }

    // Refuses as soon as a list passes the bound that holds whatever the other lists hold.
    bool within (Role role, size_t count)
    {
        const auto fail = [this] (const char* reason)
        {
            refusal = reason;
            return false;
        };

        if (role == Role::sections && count > limits.maxSections)
            return fail ("more sections than the editor makes");

        // Events alone are bounded by the most sections times the per-section bound; the bound
        // against the sections actually listed waits for finish, because sections may come after
        // the score.
        if (role == Role::events && count > limits.maxSections * limits.maxEventsPerSection)
            return fail ("more events than its sections hold");

        if (role == Role::parts && count > limits.maxSections)
            return fail ("more parts than sections");

        if ((role == Role::loops && count > limits.maxLoopsPerPart) || (role == Role::eventIds && count > limits.maxEventsPerPart))
            return fail ("a part lists more samples than a section takes");

        return true;
    }

    const ProjectLimits& limits;
    std::vector<Frame> frames;
    size_t sections = 0;
    size_t events = 0;
    size_t parts = 0;
    std::string refusal;
};

int64_t textBytes (const nlohmann::json& value)
{
    // Bytes of the compact text, the form project files are written in.
    return static_cast<int64_t> (toCompactText (value).size());
}
} // namespace

juce::Result countProjectText (std::string_view text, const ProjectLimits& limits, const std::atomic<bool>* stop)
{
    ListCounter counter (limits);

    // Without a stop flag the text is parsed straight from the view's iterators.
    if (stop == nullptr)
    {
        nlohmann::json::sax_parse (text.begin(), text.end(), &counter);
        return counter.finish();
    }

    try
    {
        const auto* const first = text.data();
        // StoppableText wraps the two pointers; its Stopped exception, caught below, ends the
        // parse early.
        nlohmann::json::sax_parse (StoppableText (first, stop), StoppableText (first + text.size(), stop), &counter);
    }
    catch (const StoppableText::Stopped&)
    {
        // The counter's state is discarded, so a stopped parse never reports ok.
        return juce::Result::fail ("stopped");
    }

    return counter.finish();
}

int64_t largestProjectTextBytes (const ProjectLimits& limits)
{
    constexpr auto lowest = std::numeric_limits<int32_t>::min();

    // The widest written fraction of a beat: 17 significant digits and the longest exponent.
    const double widestFractions[] = { 0.12345678901234568, 1.2345678901234567e-100, 2.2250738585072014e-308, 4.9406564584124654e-324 };
    int64_t fractionWidth = 0;
    double widestFraction = 0.0;

    // Measured rather than assumed: the candidate whose text is longest is kept, and its width
    // only decides the choice.
    for (const auto fraction : widestFractions)
        if (const auto width = textBytes (fraction); width > fractionWidth)
        {
            fractionWidth = width;
            widestFraction = fraction;
        }

    Sample sample;
    // The lowest int32 writes with a minus sign and ten digits, the widest an id can take.
    sample.id = lowest;
    const ScoreTime widestPosition { lowest, 3, widestFraction };

    TimeMarker marker;
    marker.usesTheme = false;
    marker.scoreTime = widestPosition;

    // Picks the type whose name is longest; a tie keeps the earlier type.
    for (int32_t type = 0; type < static_cast<int32_t> (sectionTemplates().size()); ++type)
        if (sectionTypeName (type).size() > sectionTypeName (marker.type).size())
            marker.type = type;

    // Every position field of the event is the widest one.
    const ScoreEvent event { widestPosition, widestPosition, &sample, widestPosition };

    ScorePart part;
    part.theme = &sample;
    // Each part lists as many samples as the limits allow.
    part.loopList.assign (limits.maxLoopsPerPart, &sample);
    part.eventList.assign (limits.maxEventsPerPart, &sample);
    part.loopCount = part.eventCount = lowest;

    Score emptyScore;
    // The top level has empty lists, so its bytes count only the fixed members; the video address
    // is counted separately through projectAddressAllowance.
    const nlohmann::json top { { "packageId", lowest }, { "score", emptyScore.toJson() }, { "sections", nlohmann::json::array() }, { "videoUrl", "" } };

    // Each element of a list also takes a comma.
    const auto sections = static_cast<int64_t> (limits.maxSections);
    const auto sectionBytes = textBytes (nlohmann::json { { "timeMarker", marker.toJson() } }) + 1;
    const auto eventBytes = textBytes (event.toJson()) + 1;
    // Each part also gets room for its name, and one part is counted per section, the most the
    // counter lets through.
    const auto partBytes = textBytes (part.toJson()) + 1 + projectNameAllowance;
    const auto events = sections * static_cast<int64_t> (limits.maxEventsPerSection);

    // The sum: fixed top level, the address, one section and one part per section, and
    // maxEventsPerSection events per section, each element with its comma.
    return textBytes (top) + projectAddressAllowance + sections * (sectionBytes + partBytes) + events * eventBytes;
}

} // namespace orlavo
