/*
 * Turns the argument list of papyrion-cli into CliOptions, and applies and then undoes the setting
 * overrides for one run. ParseCliArguments walks the arguments once: plain words become paths, and
 * each option becomes either a CliOptions field or a SettingOverride that holds the setting's
 * stored form. Combinations of options are checked only after the loop. The first problem ends
 * parsing, leaving its message in CliParse::error and no options. ApplyOverrides records each
 * value it replaces so that RestoreOverrides can undo the changes in reverse order.
 */
#include "cli_options.h"

#include <charconv>
#include <filesystem>
#include <map>

#include "processing/pagerules.h"

namespace papyrion {

namespace {

// from_chars must consume the whole text, so "3a", "+3" and "" fail. A leading minus parses but
// then falls below a minimum of 1, and values beyond the range of int fail with an error code.
bool IsWholeNumber(std::string_view text, int minimum) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= minimum;
}

// A page range is digits, blanks, "," and "-" and selects at least one page.
bool IsPageRange(std::string_view text) {
    if (text.find_first_not_of("0123456789,- ") != std::string_view::npos) return false;
    return !NormalizePageRange(text).empty();
}

// Files and folders are kept as full paths: the run and the settings work
// with nothing else.
std::string FullPath(const std::string& path) {
    // lexically_normal removes "." and ".." parts without touching the disk, so the path need not
    // exist; absolute resolves it against the current folder.
    return std::filesystem::absolute(path).lexically_normal().string();
}

}  // namespace

CliParse ParseCliArguments(const std::vector<std::string>& arguments) {
    CliOptions options;
    CliParse result;
    // fail stores the message and returns the result with options still empty, which is how the
    // caller recognises a usage error.
    const auto fail = [&result](std::string error) {
        result.error = std::move(error);
        return result;
    };
    // Each action name maps to the code that is stored; CliOptions defaults to "1", the code that
    // "keep" maps to.
    static const std::map<std::string, std::string, std::less<>> kActions = {
        {"keep", "1"}, {"mail", "2"}, {"print", "3"}, {"configured", "4"}, {"preview", "0"}};

    bool only_paths = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Empty arguments, a lone "-", any word not starting with '-', and everything after "--"
        // become paths, kept as given.
        if (only_paths || argument.empty() || argument[0] != '-' || argument == "-") {
            options.paths.push_back(argument);
            continue;
        }
        if (argument == "--") {
            only_paths = true;
            continue;
        }
        std::string name = argument;
        std::optional<std::string> inline_value;
        // "--name=value" splits at the first '=', so the value itself may contain '='.
        if (const std::size_t eq = argument.find('='); eq != std::string::npos) {
            name = argument.substr(0, eq);
            inline_value = argument.substr(eq + 1);
        }
        // value uses the inline part or else consumes the next argument, advancing i so the loop
        // skips it. It gives nothing only at the end of the list, so "--email --help" takes
        // "--help" as the address.
        const auto value = [&]() -> std::optional<std::string> {
            if (inline_value) return inline_value;
            if (i + 1 >= arguments.size()) return std::nullopt;
            return arguments[++i];
        };
        // flag refuses any inline value, including the empty one in "--help=", because
        // inline_value is then set.
        const auto flag = [&](bool& target) {
            if (inline_value) return false;
            target = true;
            return true;
        };

        if (name == "--help") {
            if (!flag(options.help)) return fail("--help takes no value");
        } else if (name == "--version") {
            if (!flag(options.version)) return fail("--version takes no value");
        } else if (name == "--overwrite") {
            bool set = false;
            if (!flag(set)) return fail("--overwrite takes no value");
            options.overrides.push_back({setting::kOverwriteInput, "1"});
        } else if (name == "--action") {
            const auto v = value();
            const auto found = v ? kActions.find(*v) : kActions.end();
            if (found == kActions.end()) {
                return fail("--action wants keep, mail, print, configured or preview");
            }
            options.action_code = found->second;
        } else if (name == "--letterhead" || name == "--continuation") {
            const auto v = value();
            if (!v || v->empty()) return fail(name + " wants a file");
            options.overrides.push_back(
                {name == "--letterhead" ? setting::kLetterheadFile : setting::kContinuationFile,
                 FullPath(*v)});
        } else if (name == "--letterhead-page" || name == "--continuation-page") {
            const auto v = value();
            if (!v || !IsWholeNumber(*v, 1)) return fail(name + " wants a page number from 1");
            options.overrides.push_back({name == "--letterhead-page" ? setting::kLetterheadPage
                                                                     : setting::kContinuationPage,
                                         *v});
        } else if (name == "--letterhead-rule" || name == "--continuation-rule") {
            const bool letterhead = name == "--letterhead-rule";

            const std::string first_or_rest = letterhead ? "first" : "rest";
            const auto v = value();
            if (!v) return fail(name + " wants a rule");
            // For example, "--letterhead-rule 1,3-5" matches no keyword, so it adds two overrides:
            // the normalized pages, then the mode kPageModeRange. A keyword such as "first" adds
            // only the mode, and "rest" is a keyword only for the continuation rule.
            int mode = -1;
            if (*v == "none") mode = kPageModeNone;
            if (*v == "all") mode = kPageModeAllPages;
            if (*v == first_or_rest) mode = kPageModeFirstOrRest;
            if (mode < 0) {
                if (!IsPageRange(*v)) {
                    return fail(name + " wants none, all, " + first_or_rest +
                                " or a page range such as 1,3-5");
                }
                mode = kPageModeRange;
                options.overrides.push_back(
                    {letterhead ? setting::kLetterheadPages : setting::kContinuationPages,
                     NormalizePageRange(*v)});
            }
            options.overrides.push_back(
                {letterhead ? setting::kLetterheadMode : setting::kContinuationMode,
                 std::to_string(mode)});
        } else if (name == "--placement") {
            const auto v = value();
            if (!v || (*v != "over" && *v != "under"))
                return fail("--placement wants over or under");
            options.overrides.push_back({setting::kStationeryPlacement, *v == "under" ? "1" : "0"});
        } else if (name == "--stationery") {
            const auto v = value();
            if (!v || (*v != "on" && *v != "off")) return fail("--stationery wants on or off");
            options.overrides.push_back({setting::kWithStationery, *v == "on" ? "1" : "0"});
        } else if (name == "--archive") {
            const auto v = value();
            if (!v || v->empty()) return fail("--archive wants a folder");
            // --archive turns archiving on as well as setting the folder; whether that folder
            // exists is not checked here.
            options.overrides.push_back({setting::kArchiveFolder, FullPath(*v)});
            options.overrides.push_back({setting::kArchiveOutputs, "1"});
        } else if (name == "--watch") {
            const auto v = value();
            if (!v || v->empty()) return fail("--watch wants a folder");
            options.watch_folder = FullPath(*v);
        } else if (name == "--check-update") {
            if (!flag(options.check_update)) return fail("--check-update takes no value");
        } else if (name == "--fetch-stationery") {
            if (!flag(options.fetch_stationery)) return fail("--fetch-stationery takes no value");
        } else if (name == "--email") {
            const auto v = value();
            if (!v || v->empty()) return fail("--email wants an address");
            options.email = *v;
        } else {
            return fail("unknown option " + name);
        }
    }
    // These checks see all options at once, so the order on the command line does not matter;
    // --help or --version alone needs no path.
    const bool online = options.check_update || options.fetch_stationery;
    if (online && !options.paths.empty()) {
        return fail("--check-update and --fetch-stationery take no files");
    }
    if (!options.email.empty() && !options.fetch_stationery) {
        return fail("--email goes with --fetch-stationery");
    }
    if (!options.watch_folder.empty() && (!options.paths.empty() || online)) {
        return fail("--watch takes no further files or folders");
    }
    if (!options.help && !options.version && !online && options.paths.empty() &&
        options.watch_folder.empty()) {
        return fail("no file or folder given");
    }
    result.options = std::move(options);
    return result;
}

// previous gets one entry per override, even when a key repeats. Reading the old value before each
// SetValue lets a second override of the same key record the first override's value.
std::vector<SettingOverride> ApplyOverrides(SettingsModel& settings,
                                            const std::vector<SettingOverride>& overrides) {
    std::vector<SettingOverride> previous;
    for (const SettingOverride& o : overrides) {
        previous.push_back({o.key, settings.Value(o.key)});
        settings.SetValue(o.key, o.value);
    }
    return previous;
}

void RestoreOverrides(SettingsModel& settings, const std::vector<SettingOverride>& previous) {
    // The reverse order matters: for a key overridden twice, the last value put back is the one
    // from before the first override.
    for (auto it = previous.rbegin(); it != previous.rend(); ++it) {
        settings.SetValue(it->key, it->value);
    }
}

}  // namespace papyrion
