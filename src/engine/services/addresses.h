// Checks of addresses that come from outside the game (the command line, the remote configuration,
// scene data): what each facility accepts, and why it refuses the rest. Engine-internal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rb {

// An address holding more than this is not one a person typed or a server meant.
inline constexpr std::size_t kMaxAddressBytes = 8192;

// The scheme of "scheme:..." in lower case; empty when the text does not start with one.
std::string SchemeOf(std::string_view url);

// Why a web request may not fetch `url`; empty for an http:// or https:// address with a host.
std::string WebAddressFault(std::string_view url);

// Why `url` cannot be the remote configuration's address; empty for http(s) or a file:// address
// with an absolute path.
std::string RemoteConfigAddressFault(std::string_view url);

// Why the system may not open `url`; empty for http(s) and the store's own market:// links.
std::string OpenAddressFault(std::string_view url);

// The local path of a "file:///..." (or "file://localhost/...") address, percent-decoded; none for
// any other address, a file address on another host, or one with a query or a fragment.
std::optional<std::string> FilePathOf(std::string_view url);
// The file:// address of an absolute path.
std::string FileUrlOf(std::string_view absolutePath);

}  // namespace rb
