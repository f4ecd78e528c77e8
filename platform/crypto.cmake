# Per-user data protection and password hashes on OpenSSL's libcrypto.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
dash_library(platform_crypto SOURCES
  crypto/Base64.cpp
  crypto/DataProtection.cpp
  crypto/PasswordHash.cpp
  LIBS OpenSSL::Crypto
)
dash_test(platform_crypto_tests SOURCES tests/CryptoTest.cpp LIBS platform_crypto LABELS foundation)
