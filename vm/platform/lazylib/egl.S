// EGL, for the OpenGL ES binding: opened at the binding's first context. Every call
// fails with EGL_FALSE or a null handle (EGL_NO_DISPLAY, EGL_NO_CONTEXT, EGL_NO_SURFACE).
#include "vm/platform/lazylib/lazy_stub.inc"

LAZY_LIBRARY egl, "libEGL.so.1", "no OpenGL ES context can be made"
LAZY_SYMBOL eglBindAPI
LAZY_SYMBOL eglChooseConfig
LAZY_SYMBOL eglCreateContext
LAZY_SYMBOL eglCreatePbufferSurface
LAZY_SYMBOL eglDestroyContext
LAZY_SYMBOL eglDestroySurface
LAZY_SYMBOL eglGetConfigAttrib
LAZY_SYMBOL eglGetProcAddress
LAZY_SYMBOL eglInitialize
LAZY_SYMBOL eglMakeCurrent
LAZY_SYMBOL eglQueryAPI
LAZY_SYMBOL eglTerminate
LAZY_SYMBOL eglWaitGL
