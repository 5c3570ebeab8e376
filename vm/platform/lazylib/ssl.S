// OpenSSL's TLS library, for secure connections: opened at the first one. Object makers
// fail with a null pointer, the calls that answer 1 for success with 0; SSL_get_error
// fails with SSL_ERROR_SSL (1), SSL_shutdown with -1, the ex-data index with -1.
#include "vm/platform/lazylib/lazy_stub.inc"

LAZY_LIBRARY ssl, "libssl.so.3", "no secure connection can be made"
LAZY_SYMBOL OPENSSL_init_ssl
LAZY_SYMBOL SSL_CIPHER_get_protocol_id
LAZY_SYMBOL SSL_CTX_ctrl
LAZY_SYMBOL SSL_CTX_new
LAZY_SYMBOL SSL_CTX_set_cert_verify_callback
LAZY_SYMBOL SSL_CTX_set_options
LAZY_SYMBOL SSL_CTX_set_security_level
LAZY_SYMBOL SSL_CTX_set_verify
LAZY_SYMBOL SSL_connect
LAZY_SYMBOL SSL_ctrl
LAZY_SYMBOL SSL_free
LAZY_SYMBOL SSL_get0_peer_certificate
LAZY_SYMBOL SSL_get_current_cipher
LAZY_SYMBOL SSL_get_error, 1
LAZY_SYMBOL SSL_get_ex_data
LAZY_SYMBOL SSL_get_ex_data_X509_STORE_CTX_idx, -1
LAZY_SYMBOL SSL_get_shutdown
LAZY_SYMBOL SSL_has_pending
LAZY_SYMBOL SSL_new
LAZY_SYMBOL SSL_peek_ex
LAZY_SYMBOL SSL_pending
LAZY_SYMBOL SSL_read_ex
LAZY_SYMBOL SSL_set_bio
LAZY_SYMBOL SSL_set_connect_state
LAZY_SYMBOL SSL_set_ex_data
LAZY_SYMBOL SSL_shutdown, -1
LAZY_SYMBOL SSL_write_ex
LAZY_SYMBOL TLS_client_method
