#include "net/HttpClientEx.h"

#include <curl/curl.h>

#include <cstring>
#include <ctime>
#include <utility>

#include "core/Debugger.h"
#include "core/GameConfig.h"
#include "net/HttpCookieLines.h"

namespace {

using Com::Vossa::Framework::Net::HttpClient;
using Stage = engine::AsyncHttp::Stage;

// Stands where the body would be in a warning: bodies carry passwords and tokens.
constexpr const char* kBodyMarker = "<not logged>";

std::string LocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

const char* StepName(Stage stage) {
    switch (stage) {
    case Stage::Start: return "GetResponseAsync";
    case Stage::Send: return "EndRequest";
    case Stage::Response: return "EndResponse";
    case Stage::Read: return "ReadCallBack";
    }
    return "";
}

std::string HostOf(const std::string& url) {
    std::string host;
    CURLU* u = curl_url();
    char* h = nullptr;
    if (u && curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK && curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK) host = h;
    curl_free(h);
    curl_url_cleanup(u);
    return host;
}

std::string HeaderOf(const HttpClientEx::Headers& headers, std::string_view name) {
    for (const auto& [n, v] : headers)
        if (n.size() == name.size() && strncasecmp(n.c_str(), name.data(), name.size()) == 0) return v;
    return {};
}

// One request's events, on its completion thread.
class Exchange final : public engine::AsyncHttp::Handler {
public:
    explicit Exchange(std::shared_ptr<HttpClientEx::StateObject> state) : state_(std::move(state)) {}

    void OnResponse(const engine::AsyncHttp::Response& response) override {
        HttpClientEx::StateObject& s = *state_;
        HttpClientEx::RequestInfo& info = *s.ResponseInfo.RequestInfo;
        s.Response = response;
        s.ResponseStream = s.Request;
        s.ResponseInfo.StatusCode = static_cast<int>(response.status);
        s.ResponseInfo.Headers = response.headers;
        info.ResponseHeaders = response.headers;
        if (info.KeepContext) {
            std::vector<Com::Vossa::Framework::Net::HttpCookie> cookies;
            for (const std::string& line : response.cookieLines)
                if (auto c = Com::Vossa::Framework::Net::ParseCookieLine(line)) cookies.push_back(std::move(*c));
            info.Context->SetCookies(std::move(cookies));
            info.Context->SetReferer(info.Url);
        }
    }

    void OnData(std::string_view piece) override {
        HttpClientEx::StateObject& s = *state_;
        std::memcpy(s.tempBuffer.data(), piece.data(), piece.size());
        s.Stream.append(s.tempBuffer.data(), piece.size());
    }

    void OnEnd(const std::optional<engine::AsyncHttp::Failure>& failure) override {
        std::shared_ptr<HttpClientEx::StateObject> state = std::move(state_);
        HttpClientEx::StateObject& s = *state;
        const HttpClientEx::RequestInfo& info = *s.ResponseInfo.RequestInfo;
        const std::string contentType = s.Response ? HeaderOf(s.Response->headers, "Content-Type") : std::string();
        const std::string charset = HttpClient::CharsetOf(contentType, s.Stream);
        std::string text = HttpClient::UrlDecode(HttpClient::DecodeText(s.Stream, charset, info.DefaultEncoding));
        const int status = s.ResponseInfo.StatusCode;
        HttpClientEx::Action act = std::move(s.Action);
        s.ResponseStream.reset();
        s.Response.reset();
        s.Request.reset();
        s.Stream.clear();
        if (!failure) return act(0, std::move(text));
        if (failure->stage == Stage::Start) {
            // Nothing was sent: no answer, no text to speak of.
            Debugger::LogWarning("Http Exception! {0} method:{1} exception:{2}", LocalTime(), StepName(failure->stage), failure->text);
            return act(-1, std::nullopt);
        }
        Debugger::LogWarning("Http Exception! {0} url:{1} data:{2}, method:{3} exception:{4}", LocalTime(), HttpClient::UrlForLog(info.Url),
                             kBodyMarker, StepName(failure->stage), failure->text);
        act(status, std::move(text));
    }

private:
    std::shared_ptr<HttpClientEx::StateObject> state_;
};

}  // namespace

HttpClientEx::RequestInfo::RequestInfo(std::string url)
    : Url(std::move(url)), Timeout(GameConfig::httpTimeout * 1000), UserAgent(HttpClient::DefaultUserAgent()) {}

HttpClientEx::HttpClientEx() { engine::AsyncHttp::SetMaxConnectionsPerServer(100); }

void HttpClientEx::HttpRequest(std::shared_ptr<RequestInfo> info, Action act) {
    engine::AsyncHttp::Request r;
    r.url = info->Url;
    r.keepAlive = info->KeepAlive;
    r.followRedirects = info->AllowAutoRedirect;
    r.timeoutMs = info->Timeout;
    r.readWriteTimeoutMs = info->Timeout;
    r.caFile = info->CaFile;
    r.headers = {{"Accept", info->Accept}, {"User-Agent", info->UserAgent}, {"Content-Type", info->ContentType},
                 {"Accept-Language", info->DefaultLanguage}};
    r.headers.insert(r.headers.end(), info->RequestHeaders.begin(), info->RequestHeaders.end());
    if (!info->Context) info->Context = std::make_shared<HttpClientContext>();
    const std::string host = HostOf(info->Url);
    for (const auto& c : info->Context->Cookies()) r.cookieLines.push_back(Com::Vossa::Framework::Net::CookieLine(c, host));
    if (!info->Context->Referer().empty()) r.headers.emplace_back("Referer", info->Context->Referer());

    if (info->Verb == HttpVerb::HEAD) {
        r.method = "HEAD";
    } else if (info->PostData) {
        r.method = "POST";
        info->Verb = HttpVerb::POST;
        r.body = info->PostData;
    } else {
        r.method = "GET";
        info->Verb = HttpVerb::GET;
    }

    auto state = std::make_shared<StateObject>();
    state->ResponseInfo.RequestInfo = info;
    state->Action = std::move(act);
    auto exchange = std::make_shared<Exchange>(state);
    // The handle is in the state before any event can read it.
    const auto transfer = engine::AsyncHttp::Make(std::move(r), std::move(exchange));
    state->Request = transfer;
    transfer->Start();
}
