// OpenSSL's crypto library, for certificates and the TLS library's I/O: opened at the
// first certificate read or secure connection. Object makers and readers fail with a
// null pointer, the calls that answer 1 for success with 0; the comparisons fail with
// "different" (1, or -2 for ASN1_TIME_compare's error), the encoders, ASN1_STRING_to_UTF8,
// OBJ_obj2txt, OPENSSL_sk_num and BIO_get_new_index with -1.
#include "vm/platform/lazylib/lazy_stub.inc"

LAZY_LIBRARY crypto, "libcrypto.so.3", "no certificate can be read and no secure connection made"
LAZY_SYMBOL ASN1_INTEGER_cmp, 1
LAZY_SYMBOL ASN1_STRING_get0_data
LAZY_SYMBOL ASN1_STRING_length
LAZY_SYMBOL ASN1_STRING_to_UTF8, -1
LAZY_SYMBOL ASN1_STRING_type
LAZY_SYMBOL ASN1_TIME_compare, -2
LAZY_SYMBOL BIO_clear_flags
LAZY_SYMBOL BIO_ctrl
LAZY_SYMBOL BIO_free
LAZY_SYMBOL BIO_get_data
LAZY_SYMBOL BIO_get_new_index, -1
LAZY_SYMBOL BIO_meth_new
LAZY_SYMBOL BIO_meth_set_create
LAZY_SYMBOL BIO_meth_set_ctrl
LAZY_SYMBOL BIO_meth_set_destroy
LAZY_SYMBOL BIO_meth_set_read
LAZY_SYMBOL BIO_meth_set_write
LAZY_SYMBOL BIO_new
LAZY_SYMBOL BIO_new_mem_buf
LAZY_SYMBOL BIO_s_mem
LAZY_SYMBOL BIO_set_data
LAZY_SYMBOL BIO_set_flags
LAZY_SYMBOL BIO_set_init
LAZY_SYMBOL CRYPTO_free
LAZY_SYMBOL ERR_clear_error
LAZY_SYMBOL ERR_peek_last_error
LAZY_SYMBOL GENERAL_NAMES_free
LAZY_SYMBOL OBJ_obj2nid
LAZY_SYMBOL OBJ_obj2txt, -1
LAZY_SYMBOL OPENSSL_sk_delete
LAZY_SYMBOL OPENSSL_sk_free
LAZY_SYMBOL OPENSSL_sk_new_null
LAZY_SYMBOL OPENSSL_sk_num, -1
LAZY_SYMBOL OPENSSL_sk_value
LAZY_SYMBOL PEM_read_bio_X509
LAZY_SYMBOL PEM_write_bio_X509
LAZY_SYMBOL PKCS7_add_certificate
LAZY_SYMBOL PKCS7_content_new
LAZY_SYMBOL PKCS7_ctrl
LAZY_SYMBOL PKCS7_free
LAZY_SYMBOL PKCS7_new
LAZY_SYMBOL PKCS7_set_type
LAZY_SYMBOL X509_NAME_ENTRY_get_data
LAZY_SYMBOL X509_NAME_ENTRY_get_object
LAZY_SYMBOL X509_NAME_cmp, 1
LAZY_SYMBOL X509_NAME_entry_count
LAZY_SYMBOL X509_NAME_get_entry
LAZY_SYMBOL X509_NAME_print_ex_fp
LAZY_SYMBOL X509_STORE_CTX_get0_cert
LAZY_SYMBOL X509_STORE_CTX_get0_untrusted
LAZY_SYMBOL X509_STORE_CTX_get_ex_data
LAZY_SYMBOL X509_STORE_CTX_set_error
LAZY_SYMBOL X509_check_ca
LAZY_SYMBOL X509_cmp, 1
LAZY_SYMBOL X509_cmp_current_time
LAZY_SYMBOL X509_free
LAZY_SYMBOL X509_get0_notAfter
LAZY_SYMBOL X509_get0_notBefore
LAZY_SYMBOL X509_get0_pubkey
LAZY_SYMBOL X509_get0_serialNumber
LAZY_SYMBOL X509_get_X509_PUBKEY
LAZY_SYMBOL X509_get_ext
LAZY_SYMBOL X509_get_ext_count
LAZY_SYMBOL X509_get_ext_d2i
LAZY_SYMBOL X509_get_extension_flags
LAZY_SYMBOL X509_get_issuer_name
LAZY_SYMBOL X509_get_signature_nid
LAZY_SYMBOL X509_get_subject_name
LAZY_SYMBOL X509_get_version
LAZY_SYMBOL X509_print_fp
LAZY_SYMBOL X509_self_signed
LAZY_SYMBOL X509_up_ref
LAZY_SYMBOL X509_verify
LAZY_SYMBOL d2i_PKCS7
LAZY_SYMBOL d2i_X509
LAZY_SYMBOL i2d_ASN1_INTEGER, -1
LAZY_SYMBOL i2d_PKCS7, -1
LAZY_SYMBOL i2d_X509, -1
LAZY_SYMBOL i2d_X509_EXTENSION, -1
LAZY_SYMBOL i2d_X509_PUBKEY, -1
