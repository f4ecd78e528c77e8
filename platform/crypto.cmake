# Per-user data protection, password hashes and signature checks on
# OpenSSL's libcrypto.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
dash_library(platform_crypto SOURCES
  crypto/Base64.cpp
  crypto/DataProtection.cpp
  crypto/PasswordHash.cpp
  crypto/SignatureCheck.cpp
  LIBS OpenSSL::Crypto platform_base
)
dash_test(platform_crypto_tests SOURCES tests/CryptoTest.cpp tests/SignatureCheckTest.cpp LIBS platform_crypto LABELS foundation)
