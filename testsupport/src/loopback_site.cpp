/*
 * Runs a python3 loopback web site for tests and records what it receives. The routes and the
 * fallback are turned into JSON in scenario.json inside folder_. The script is then spawned with
 * that file, a port file and a request log, and the constructor waits for the port file to fill.
 * SetRoutes and SetFallback rewrite the scenario while the site runs. Requests reads the log back
 * as SiteRequest values, and the destructor stops and reaps the child.
 */
#include "testsupport/loopback_site.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <sstream>
#include <thread>

#include "test_kind.h"

extern char** environ;

namespace papyrion::test {
namespace {

namespace fs = std::filesystem;

std::string Json(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// out starts as "{", so a size above 1 means a pair is already written and needs a comma before
// the next. Duplicate names are written as given.
std::string JsonObject(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out = "{";
    for (const auto& [name, value] : pairs) {
        if (out.size() > 1) out += ",";
        out += Json(name) + ":" + Json(value);
    }
    return out + "}";
}

// An empty method, path or body_file leaves that key out. Every other field is always written.
std::string JsonRoute(const SiteRoute& route) {
    std::ostringstream out;
    out << "{";
    if (!route.method.empty()) out << "\"method\":" << Json(route.method) << ",";
    if (!route.path.empty()) out << "\"path\":" << Json(route.path) << ",";
    if (!route.body_file.empty()) out << "\"body_file\":" << Json(route.body_file) << ",";
    out << "\"status\":" << route.status << ",\"body\":" << Json(route.body)
        << ",\"repeat\":" << route.repeat << ",\"headers\":" << JsonObject(route.headers)
        << ",\"mode\":" << Json(route.mode) << ",\"seconds\":" << route.seconds
        << ",\"when_form\":" << JsonObject(route.when_form)
        << ",\"when_cookie\":" << Json(route.when_cookie) << "}";
    return out.str();
}

// "%41" becomes 'A'. A '%' without two characters after it is copied as it stands.
std::string PercentDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

// A missing header and an empty one both give an empty string.
std::string SiteRequest::Header(const std::string& lower_name) const {
    const auto found = headers.find(lower_name);
    return found == headers.end() ? std::string() : found->second;
}

// The scenario is written before the spawn so the script can read it at start.
LoopbackSite::LoopbackSite(std::vector<SiteRoute> routes) : routes_(std::move(routes)) {
    NoteExternalProgram("python3 (the loopback web site)");
    fallback_.status = 404;
    fallback_.body = "<html><body><h1>404 Not Found</h1></body></html>";
    fallback_.headers = {{"Content-Type", "text/html"}};
    WriteScenario();
    const std::string script = std::string(PAPYRION_TESTSUPPORT_DIR) + "/loopback_site.py";
    const std::string port_file = (folder_ / "port").string();
    std::vector<std::string> arguments = {"python3", script, (folder_ / "scenario.json").string(),
                                          port_file, (folder_ / "requests.log").string()};
    std::vector<char*> argv;
    // argv points into the strings of arguments, which must stay alive until posix_spawnp returns.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Setting pid_ to -1 makes the destructor skip kill and waitpid.
    if (::posix_spawnp(&pid_, "python3", nullptr, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
        ADD_FAILURE() << "python3 could not start the loopback site";
        return;
    }
    // Polls every 20 ms for up to 20 seconds; a non-empty port file ends the wait. If the child
    // exits first, waitpid has reaped it, so pid_ is cleared and the failure reported.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string port = ReadFile(port_file);
        if (!port.empty()) {
            port_ = std::stoi(port);
            return;
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "the loopback site did not start";
}

LoopbackSite::~LoopbackSite() {
    // waitpid blocks until the child ends, so no zombie is left behind.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

void LoopbackSite::SetRoutes(std::vector<SiteRoute> routes) {
    routes_ = std::move(routes);
    WriteScenario();
}

void LoopbackSite::SetFallback(SiteRoute fallback) {
    fallback_ = std::move(fallback);
    WriteScenario();
}

std::string LoopbackSite::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

// The site reads the file at each request, so new routes apply from the next request without a
// restart. Layout: {"routes":[…],"default":fallback}.
void LoopbackSite::WriteScenario() const {
    std::string json = "{\"routes\":[";
    for (std::size_t i = 0; i < routes_.size(); ++i) {
        if (i > 0) json += ",";
        json += JsonRoute(routes_[i]);
    }
    json += "],\"default\":" + JsonRoute(fallback_) + "}";
    // Whole or not at all: the site reads it at every request.
    const fs::path partial = folder_ / "scenario.json.part";
    WriteFile(partial, json);
    fs::rename(partial, folder_ / "scenario.json");
}

// Each log line is tab-separated and every field is percent-decoded. The first four fields fill
// the request's first four members in order, and lines with fewer are skipped. Later fields are
// "Name: value" headers with lowercased names. A field without ": " becomes a name with an empty
// value, and a repeated name keeps its last value.
std::vector<SiteRequest> LoopbackSite::Requests() const {
    std::vector<SiteRequest> requests;
    std::istringstream log(ReadFile(folder_ / "requests.log"));
    for (std::string line; std::getline(log, line);) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, '\t');) {
            fields.push_back(PercentDecode(field));
        }
        if (fields.size() < 4) continue;
        SiteRequest request{fields[0], fields[1], fields[2], fields[3], {}};
        for (std::size_t i = 4; i < fields.size(); ++i) {
            const std::size_t colon = fields[i].find(": ");
            std::string name = fields[i].substr(0, colon);
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            request.headers[name] = colon == std::string::npos ? "" : fields[i].substr(colon + 2);
        }
        requests.push_back(std::move(request));
    }
    return requests;
}

}  // namespace papyrion::test
