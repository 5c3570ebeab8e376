// The binder that every stub's first call passes through (see lazy_stub.inc): %r11
// holds the stub's LazySymbol and the stack is the caller's, with its return address
// on top. The argument registers (integers, %rax's vector count of a variadic call,
// %xmm0-7) are kept across LazyLibraryBind, then the bound function is jumped to; when
// there is none the call returns the symbol's failure value to the caller.

  .text
  .globl LazyLibraryBindAndCall
  .hidden LazyLibraryBindAndCall
  .type LazyLibraryBindAndCall, @function
  .balign 16
LazyLibraryBindAndCall:
  .cfi_startproc
  push %rbp
  .cfi_def_cfa_offset 16
  .cfi_offset %rbp, -16
  mov %rsp, %rbp
  .cfi_def_cfa_register %rbp
  sub $208, %rsp
  mov %rdi, 0(%rsp)
  mov %rsi, 8(%rsp)
  mov %rdx, 16(%rsp)
  mov %rcx, 24(%rsp)
  mov %r8, 32(%rsp)
  mov %r9, 40(%rsp)
  mov %rax, 48(%rsp)
  mov %r10, 56(%rsp)
  mov %r11, 64(%rsp)
  movdqa %xmm0, 80(%rsp)
  movdqa %xmm1, 96(%rsp)
  movdqa %xmm2, 112(%rsp)
  movdqa %xmm3, 128(%rsp)
  movdqa %xmm4, 144(%rsp)
  movdqa %xmm5, 160(%rsp)
  movdqa %xmm6, 176(%rsp)
  movdqa %xmm7, 192(%rsp)
  mov %r11, %rdi
  call LazyLibraryBind@PLT
  test %rax, %rax
  jz 1f
  mov %rax, %r11
  mov 0(%rsp), %rdi
  mov 8(%rsp), %rsi
  mov 16(%rsp), %rdx
  mov 24(%rsp), %rcx
  mov 32(%rsp), %r8
  mov 40(%rsp), %r9
  mov 48(%rsp), %rax
  mov 56(%rsp), %r10
  movdqa 80(%rsp), %xmm0
  movdqa 96(%rsp), %xmm1
  movdqa 112(%rsp), %xmm2
  movdqa 128(%rsp), %xmm3
  movdqa 144(%rsp), %xmm4
  movdqa 160(%rsp), %xmm5
  movdqa 176(%rsp), %xmm6
  movdqa 192(%rsp), %xmm7
  leave
  .cfi_def_cfa %rsp, 8
  jmp *%r11
1:
  .cfi_def_cfa %rbp, 16
  mov 64(%rsp), %r11
  mov 24(%r11), %rax
  xor %edx, %edx
  pxor %xmm0, %xmm0
  pxor %xmm1, %xmm1
  leave
  .cfi_def_cfa %rsp, 8
  ret
  .cfi_endproc
  .size LazyLibraryBindAndCall, . - LazyLibraryBindAndCall

  .section .note.GNU-stack, "", @progbits
