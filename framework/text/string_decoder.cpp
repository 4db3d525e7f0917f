/*
 * Turns a stored scrambled text back into plain text. A text that starts with one of three known
 * prefixes goes through three steps: Base64 decoding, Rijndael CFB8 decryption and zlib inflation,
 * and then a fixed number of leading bytes is dropped. Any other text has each byte shifted by a
 * constant. A failure at any step makes the prefixed path return an empty string.
 */
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <zlib.h>

#include <array>
#include <memory>

#include "framework/text/text_utils.h"

namespace plenvu {
namespace {

// Whitespace is removed first, and a remaining length that is not a multiple of 4 yields "".
// EVP_DecodeBlock counts padding as zero bytes, so one byte is dropped for each trailing '='. For
// example, "QQ==" gives 3 bytes and keeps 1.
std::string Base64Decode(std::string_view text) {
  std::string clean = RemoveChars(text, " \r\n\t");
  if (clean.empty() || clean.size() % 4) return {};
  std::string out(clean.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(clean.data()), int(clean.size()));
  if (n < 0) return {};
  std::size_t len = std::size_t(n);
  if (clean.size() >= 1 && clean.back() == '=') --len;
  if (clean.size() >= 2 && clean[clean.size() - 2] == '=') --len;
  out.resize(len);
  return out;
}

// Rijndael with a 160-bit key runs as the 192-bit variant with the key zero-padded;
// the initial vector is the encryption of a zero block, both as the stored texts were made.
std::string DecryptCfb8(const std::string& data) {
  // The 20-byte SHA-1 digest of these two bytes fills the start of the 24-byte key.
  const char key_text[2] = {'M', 5};
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(key_text), sizeof key_text, digest);
  std::array<unsigned char, 24> key{};
  std::copy(digest, digest + SHA_DIGEST_LENGTH, key.begin());

  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  std::array<unsigned char, 16> iv{};
  int len = 0;
  // Padding is off, so encrypting exactly one zero block in ECB writes all 16 IV bytes. The same
  // context is then set up again for decryption.
  if (!EVP_EncryptInit_ex(ctx.get(), EVP_aes_192_ecb(), nullptr, key.data(), nullptr)) return {};
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  std::array<unsigned char, 16> zero{};
  if (!EVP_EncryptUpdate(ctx.get(), iv.data(), &len, zero.data(), 16)) return {};

  // CFB8 works byte by byte, so the output is as long as the input and needs no final call.
  std::string out(data.size(), '\0');
  if (!EVP_DecryptInit_ex(ctx.get(), EVP_aes_192_cfb8(), nullptr, key.data(), iv.data())) return {};
  if (!EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                         reinterpret_cast<const unsigned char*>(data.data()), int(data.size())))
    return {};
  out.resize(std::size_t(len));
  return out;
}

// Expects a zlib-wrapped stream and inflates it in 4 KiB chunks. Only a stream that reaches its
// end within 64 MiB returns data. Truncated, corrupt, empty or oversized input gives "".
std::string Inflate(const std::string& data) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return {};
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = uInt(data.size());
  std::string out;
  char buf[4096];
  int rc;
  do {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.append(buf, sizeof buf - zs.avail_out);
  } while (rc != Z_STREAM_END && out.size() < (64u << 20));
  inflateEnd(&zs);
  return rc == Z_STREAM_END ? out : std::string();
}

}  // namespace

// Prefixes are tried in order, and the first match decides the path. For "Qelc…", the remainder is
// decoded and the first 16 plain bytes are dropped. A plain result no longer than the skip gives
// "".
std::string StringDecoder(std::string_view stored) {
  if (stored.empty()) return {};
  struct Prefix {
    std::string_view text;
    std::size_t skip;
  };
  for (const Prefix& p : {Prefix{"Qel12", 12}, Prefix{"Qel24", 24}, Prefix{"Qelc", 16}}) {
    if (stored.substr(0, p.text.size()) == p.text) {
      const std::string plain = Inflate(DecryptCfb8(Base64Decode(stored.substr(p.text.size()))));
      return plain.size() > p.skip ? plain.substr(p.skip) : std::string();
    }
  }
  // Each byte is shifted up by 31, wrapping modulo 256: 0x20 becomes 0x3F and 0xF0 becomes 0x0F.
  std::string out(stored);
  for (char& c : out) c = char(static_cast<unsigned char>(c) + 31);
  return out;
}

}  // namespace plenvu
