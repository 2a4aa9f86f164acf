// The opcode maps of the x86 instruction set as text, one row per opcode
// form, taken from the processor manuals' opcode maps:
//
//   MAP OPCODE PREFIX SELECT MNEMONIC OPERANDS FLAGS
//
// MAP: 1 one-byte, F 0F, 38 0F38, 3A 0F3A, FP x87 (D8-DF), 3D 3DNow!
// suffixes, V1-V3 VEX maps, X8-XA XOP maps. OPCODE: hex, or a range with
// one mnemonic per opcode (comma-separated) or one for all. PREFIX: the
// mandatory prefix (- none, 66, F3, F2, * any; MX is a row pair: MMX without
// a prefix, SSE with 66, the P/Q/N operands becoming V/W/U). SELECT: - any
// ModRM, m memory, r register, /N the reg field (a range /0-7 takes one
// mnemonic each), =XX the whole ModRM byte. OPERANDS: the operand kinds
// (see disasm.cpp), - none. FLAGS: letters, - none:
//   d default 64  f forced 64  L lockable  R string (rep)  B bnd  S short
//   N near  F far  Z size suffix  H hint_nop  k no size keyword  l VEX.L 0
//   V VEX.L 1  a by address size  c Cyrix  C not Cyrix  o old name
//   O not old name  i not in 64-bit code  6 only in 64-bit code  w W0  W W1
//   v vvvv unused  p F3 is "rep"  5 EVEX 512 bits only  h EVEX elements of
//   2 bytes  x the destination differs from the sources
#include "x86/optable.h"

#include <array>

namespace qor::x86 {
namespace {

// Holds the standard opcode maps as text that is parsed on the first lookup: each row becomes one
// or more forms, filed in a cell for its map and opcode byte, and OpRows and OpNeedsModRM read
// those cells. A cell keeps its forms in the order of the rows, so the place of a row matters: for
// 0F 18 the prefetch rows stand before the hint_nop row that takes any prefix. Rows are split at
// spaces, so an operand list must not contain one, and an empty column has to be written as a dash
// or the columns after it would shift.
constexpr std::string_view kTable = R"(
1 00-05 - - add Eb,Gb|Ev,Gv|Gb,Eb|Gv,Ev|=al,Ib|rAX,Iz L
1 08-0D - - or Eb,Gb|Ev,Gv|Gb,Eb|Gv,Ev|=al,Ib|rAX,Iz L
1 10-15 - - adc Eb,Gb|Ev,Gv|Gb,Eb|Gv,Ev|=al,Ib|rAX,Iz L
1 18-1D - - sbb Eb,Gb|Ev,Gv|Gb,Eb|Gv,Ev|=al,Ib|rAX,Iz L
1 20-25 - - and Eb,Gb|Ev,Gv|Gb,Eb|Gv,Ev|=al,Ib|rAX,Iz L
1 28-2D - - sub Eb,Gb|Ev,Gv|Gb,Eb|Gv,Ev|=al,Ib|rAX,Iz L
1 30-35 - - xor Eb,Gb|Ev,Gv|Gb,Eb|Gv,Ev|=al,Ib|rAX,Iz L
1 38-3D - - cmp Eb,Gb|Ev,Gv|Gb,Eb|Gv,Ev|=al,Ib|rAX,Iz -
1 06 - - push =es i
1 07 - - pop =es i
1 0E - - push =cs i
1 16 - - push =ss i
1 17 - - pop =ss i
1 1E - - push =ds i
1 1F - - pop =ds i
1 27 - - daa - i
1 2F - - das - i
1 37 - - aaa - i
1 3F - - aas - i
1 40-47 - - inc Zv i
1 48-4F - - dec Zv i
1 50-57 - - push Zq d
1 58-5F - - pop Zq d
1 60 - - pusha|pushad - i
1 61 - - popa|popad - i
1 62 - m bound Gv,Mv2 i
1 63 - - arpl Ew,Gw i
1 63 - - movsxd Gv,Ed 6
1 68 - - push Pz d
1 69 - - imul Gv,Ev,Tz -
1 6A - - push Pb d
1 6B - - imul Gv,Ev,Is -
1 6C-6F - - insb,ins,outsb,outs - R
1 70-7F - - jo,jno,jb,jae,je,jne,jbe,ja,js,jns,jp,jnp,jl,jge,jle,jg Jb fB
1 80 - /0-7 add,or,adc,sbb,and,sub,xor,cmp Eb,Ib L
1 81 - /0-7 add,or,adc,sbb,and,sub,xor,cmp Ev,Iz L
1 82 - /0-7 add,or,adc,sbb,and,sub,xor,cmp Eb,Ib Li
1 83 - /0-7 add,or,adc,sbb,and,sub,xor,cmp Ev,Is L
1 84 - - test Eb,Gb -
1 85 - - test Ev,Gv -
1 86 - - xchg Eb,Gb L
1 87 - - xchg Ev,Gv L
1 88 - - mov Eb,Gb -
1 89 - - mov Ev,Gv -
1 8A - - mov Gb,Eb -
1 8B - - mov Gv,Ev -
1 8C - m mov Mw,Sw -
1 8C - r mov Rv,Sw -
1 8D - m lea Gv,M -
1 8E - - mov Sw,Ew -
1 8F - /0 pop Ev d
1 90 - - nop - -
1 90 F3 - pause - -
1 91-97 - - xchg Zv,rAX -
1 98 - - cbw|cwde|cdqe - -
1 99 - - cwd|cdq|cqo - -
1 9A - - call Ap i
1 9B - - fwait - -
1 9C - - pushf|pushfd|pushfq - d
1 9D - - popf|popfd|popfq - d
1 9E - - sahf - -
1 9F - - lahf - -
1 A0 - - mov =al,Ob -
1 A1 - - mov rAX,Ov -
1 A2 - - mov Ob,=al -
1 A3 - - mov Ov,rAX -
1 A4-A7 - - movsb,movs,cmpsb,cmps - R
1 A8 - - test =al,Ib -
1 A9 - - test rAX,Iz -
1 AA-AF - - stosb,stos,lodsb,lods,scasb,scas - R
1 B0-B7 - - mov Zb,Ib -
1 B8-BF - - mov Zv,Iv -
1 C0 - /0-7 rol,ror,rcl,rcr,shl,shr,sal,sar Eb,Ib -
1 C1 - /0-7 rol,ror,rcl,rcr,shl,shr,sal,sar Ev,Ib -
1 C2 - - ret Iw4 fB
1 C3 - - ret - fB
1 C4 - m les Gz,Mp i
1 C5 - m lds Gz,Mp i
1 C6 - /0 mov Eb,Ib -
1 C6 - =F8 xabort Ib -
1 C7 - /0 mov Ev,Iz -
1 C7 - =F8 xbegin Jz -
1 C8 - - enter Iw4,Ib -
1 C9 - - leave - d
1 CA - - retf Iw4 -
1 CB - - retf - -
1 CC - - int3 - -
1 CD - - int Ib -
1 CE - - into - i
1 CF - - iret|iretd|iretq - -
1 D0 - /0-7 rol,ror,rcl,rcr,shl,shr,sal,sar Eb,=1 -
1 D1 - /0-7 rol,ror,rcl,rcr,shl,shr,sal,sar Ev,=1 -
1 D2 - /0-7 rol,ror,rcl,rcr,shl,shr,sal,sar Eb,=cl -
1 D3 - /0-7 rol,ror,rcl,rcr,shl,shr,sal,sar Ev,=cl -
1 D4 - - aam Ib i
1 D5 - - aad Ib i
1 D7 - - xlatb - -
1 E0-E2 - - loopne,loope,loop Jb f
1 E3 - - jcxz|jecxz|jrcxz Jb fa
1 E4 - - in =al,Ib -
1 E5 - - in eAX,Ib -
1 E6 - - out Ib,=al -
1 E7 - - out Ib,eAX -
1 E8 - - call Jz fB
1 E9 - - jmp Jz fB
1 EA - - jmp Ap i
1 EB - - jmp Jb fBS
1 EC - - in =al,=dx -
1 ED - - in eAX,=dx -
1 EE - - out =dx,=al -
1 EF - - out =dx,eAX -
1 F1 - - int1 - O
1 F1 - - smi - o
1 F4 - - hlt - -
1 F5 - - cmc - -
1 F6 - /0-1 test Eb,Ib -
1 F6 - /2-7 not,neg,mul,imul,div,idiv Eb L
1 F7 - /0-1 test Ev,Iz -
1 F7 - /2-7 not,neg,mul,imul,div,idiv Ev L
1 F8-FD - - clc,stc,cli,sti,cld,std - -
1 FE - /0-1 inc,dec Eb L
1 FF - /0-1 inc,dec Ev L
1 FF - /2 call Ev fNB
1 FF - m/3 call Mp F
1 FF - /4 jmp Ev fNB
1 FF - m/5 jmp Mp F
1 FF - /6 push Ev d

F 00 - m/0-5 sldt,str,lldt,ltr,verr,verw Mw -
F 00 - r/0-1 sldt,str Rv -
F 00 - r/2-5 lldt,ltr,verr,verw Rw -
F 00 F2 /6 lkgs Ew 6
F 01 - m/0-3 sgdt,sidt,lgdt,lidt M -
F 01 - m/4 smsw Mw -
F 01 - r/4 smsw Rv -
F 01 - m/6 lmsw Mw -
F 01 - r/6 lmsw Rw -
F 01 - m/7 invlpg Mb -
F 01 - =C0 enclv - -
F 01 - =C1 vmcall - -
F 01 - =C2 vmlaunch - -
F 01 - =C3 vmresume - -
F 01 - =C4 vmxoff - -
F 01 - =C5 pconfig - -
F 01 - =C6 wrmsrns - -
F 01 F2 =C6 rdmsrlist - 6
F 01 F3 =C6 wrmsrlist - 6
F 01 - =C8 monitor - -
F 01 - =C9 mwait - -
F 01 - =CA clac - -
F 01 F2 =CA erets - 6
F 01 F3 =CA eretu - 6
F 01 - =CB stac - -
F 01 - =CF encls - -
F 01 66 =CC tdcall - -
F 01 66 =CD seamret - 6
F 01 66 =CE seamops - 6
F 01 66 =CF seamcall - 6
F 01 - =D0 xgetbv - -
F 01 - =D1 xsetbv - -
F 01 - =D4 vmfunc - -
F 01 - =D5 xend - -
F 01 - =D6 xtest - -
F 01 - =D7 enclu - -
F 01 - =D8 vmrun - -
F 01 - =D9 vmmcall - -
F 01 - =DA vmload - -
F 01 - =DB vmsave - -
F 01 - =DC stgi - -
F 01 - =DD clgi - -
F 01 - =DE skinit - -
F 01 - =DF invlpga - -
F 01 - =E8 serialize - -
F 01 F3 =E8 setssbsy - -
F 01 F3 =EA saveprevssp - -
F 01 F2 =E8 xsusldtrk - -
F 01 F2 =E9 xresldtrk - -
F 01 F3 =EC uiret - 6
F 01 F3 =ED testui - 6
F 01 F3 =EE clui - 6
F 01 F3 =EF stui - 6
F 01 - =EE rdpkru - -
F 01 - =EF wrpkru - -
F 01 - =F8 swapgs - 6
F 01 - =F9 rdtscp - -
F 01 - =FA monitorx - -
F 01 - =FB mwaitx - -
F 01 - =FC clzero - -
F 01 - =FD rdpru - -
F 01 F3 =FF psmash - 6
F 01 F2 =FF pvalidate - -
F 01 F3 =FE rmpadjust - 6
F 01 F2 =FE rmpupdate - 6
F 02 - - lar Gv,Ew -
F 03 - - lsl Gv,Ew -
F 05 - - syscall - O
F 05 - - loadall286 - o
F 06 - - clts - -
F 07 - - sysret - O
F 07 - - loadall - o
F 08 - - invd - -
F 09 - - wbinvd - -
F 0B - - ud2 - -
F 0D - m/0-2 prefetch,prefetchw,prefetchwt1 Mb -
F 0E - - femms - -
F 10 - - movups Vx,Wx -
F 10 66 - movupd Vx,Wx -
F 10 F3 - movss Vx,Wd -
F 10 F2 - movsd Vx,Wq -
F 11 - - movups Wx,Vx -
F 11 66 - movupd Wx,Vx -
F 11 F3 - movss Wd,Vx -
F 11 F2 - movsd Wq,Vx -
F 12 - m movlps Vx,Mq -
F 12 - r movhlps Vx,Ux -
F 12 66 m movlpd Vx,Mq -
F 12 F3 - movsldup Vx,Wx -
F 12 F2 - movddup Vx,Wq -
F 13 - m movlps Mq,Vx -
F 13 66 m movlpd Mq,Vx -
F 14 - - unpcklps Vx,Wx -
F 14 66 - unpcklpd Vx,Wx -
F 15 - - unpckhps Vx,Wx -
F 15 66 - unpckhpd Vx,Wx -
F 16 - m movhps Vx,Mq -
F 16 - r movlhps Vx,Ux -
F 16 66 m movhpd Vx,Mq -
F 16 F3 - movshdup Vx,Wx -
F 17 - m movhps Mq,Vx -
F 17 66 m movhpd Mq,Vx -
F 18 - m/0-3 prefetchnta,prefetcht0,prefetcht1,prefetcht2 Mb -
F 18 * - hint_nop Ev H
F 19 * - hint_nop Ev H
F 1A F3 - bndcl Bn,Ey f
F 1A F2 - bndcu Bn,Ey f
F 1A 66 - bndmov Bn,Bm -
F 1A - m bndldx Bn,Mb -
F 1B F3 m bndmk Bn,M -
F 1B F2 - bndcn Bn,Ey f
F 1B 66 - bndmov Bm,Bn -
F 1B - m bndstx Mb,Bn -
F 1A * - hint_nop Ev H
F 1B * - hint_nop Ev H
F 1C - m/0 cldemote Mb -
F 1C * - hint_nop Ev H
F 1D * - hint_nop Ev H
F 1E F3 =FA endbr64 - -
F 1E F3 =FB endbr32 - -
F 1E F3 r/1 rdsspd|rdsspd|rdsspq Ry -
F 1E * - hint_nop Ev H
F 1F * - hint_nop Ev H
F 20 - - mov Rc,Cc f
F 21 - - mov Rc,Dc f
F 22 - - mov Cc,Rc f
F 23 - - mov Dc,Rc f
F 28 - - movaps Vx,Wx -
F 28 66 - movapd Vx,Wx -
F 29 - - movaps Wx,Vx -
F 29 66 - movapd Wx,Vx -
F 2A - - cvtpi2ps Vx,Qq -
F 2A 66 - cvtpi2pd Vx,Qq -
F 2A F3 - cvtsi2ss Vx,Ey -
F 2A F2 - cvtsi2sd Vx,Ey -
F 2B - m movntps Mx,Vx -
F 2B 66 m movntpd Mx,Vx -
F 2B F3 m movntss Md,Vx -
F 2B F2 m movntsd Mq,Vx -
F 2C - - cvttps2pi Pq,Wq -
F 2C 66 - cvttpd2pi Pq,Wx -
F 2C F3 - cvttss2si Gy,Wd -
F 2C F2 - cvttsd2si Gy,Wq -
F 2D - - cvtps2pi Pq,Wq -
F 2D 66 - cvtpd2pi Pq,Wx -
F 2D F3 - cvtss2si Gy,Wd -
F 2D F2 - cvtsd2si Gy,Wq -
F 2E - - ucomiss Vx,Wd -
F 2E 66 - ucomisd Vx,Wq -
F 2F - - comiss Vx,Wd -
F 2F 66 - comisd Vx,Wq -
F 30-35 - - wrmsr,rdtsc,rdmsr,rdpmc,sysenter,sysexit - -
F 36 - - rdshr Ed c
F 37 - - getsec - C
F 37 - - wrshr Ed c
F 3A - - rdm - o
F 40-4F - - cmovo,cmovno,cmovb,cmovae,cmove,cmovne,cmovbe,cmova,cmovs,cmovns,cmovp,cmovnp,cmovl,cmovge,cmovle,cmovg Gv,Ev -
F 50 - r movmskps Gd,Ux -
F 50 66 r movmskpd Gd,Ux -
F 51 - - sqrtps Vx,Wx -
F 51 66 - sqrtpd Vx,Wx -
F 51 F3 - sqrtss Vx,Wd -
F 51 F2 - sqrtsd Vx,Wq -
F 52 - - rsqrtps Vx,Wx -
F 52 F3 - rsqrtss Vx,Wd -
F 53 - - rcpps Vx,Wx -
F 53 F3 - rcpss Vx,Wd -
F 54-57 - - andps,andnps,orps,xorps Vx,Wx -
F 54-57 66 - andpd,andnpd,orpd,xorpd Vx,Wx -
F 58-59 - - addps,mulps Vx,Wx -
F 58-59 66 - addpd,mulpd Vx,Wx -
F 58-59 F3 - addss,mulss Vx,Wd -
F 58-59 F2 - addsd,mulsd Vx,Wq -
F 5A - - cvtps2pd Vx,Wq -
F 5A 66 - cvtpd2ps Vx,Wx -
F 5A F3 - cvtss2sd Vx,Wd -
F 5A F2 - cvtsd2ss Vx,Wq -
F 5B - - cvtdq2ps Vx,Wx -
F 5B 66 - cvtps2dq Vx,Wx -
F 5B F3 - cvttps2dq Vx,Wx -
F 5C-5F - - subps,minps,divps,maxps Vx,Wx -
F 5C-5F 66 - subpd,minpd,divpd,maxpd Vx,Wx -
F 5C-5F F3 - subss,minss,divss,maxss Vx,Wd -
F 5C-5F F2 - subsd,minsd,divsd,maxsd Vx,Wq -
F 60-62 MX - punpcklbw,punpcklwd,punpckldq P,Qd -
F 63-6B MX - packsswb,pcmpgtb,pcmpgtw,pcmpgtd,packuswb,punpckhbw,punpckhwd,punpckhdq,packssdw P,Q -
F 6C-6D 66 - punpcklqdq,punpckhqdq Vx,Wx -
F 6E - - movd|movd|movq Pq,Ey -
F 6E 66 - movd|movd|movq Vx,Ey -
F 6F - - movq Pq,Qq -
F 6F 66 - movdqa Vx,Wx -
F 6F F3 - movdqu Vx,Wx -
F 70 - - pshufw Pq,Qq,Ib -
F 70 66 - pshufd Vx,Wx,Ib -
F 70 F3 - pshufhw Vx,Wx,Ib -
F 70 F2 - pshuflw Vx,Wx,Ib -
F 71 MX r/2 psrlw N,Ib -
F 71 MX r/4 psraw N,Ib -
F 71 MX r/6 psllw N,Ib -
F 72 MX r/2 psrld N,Ib -
F 72 MX r/4 psrad N,Ib -
F 72 MX r/6 pslld N,Ib -
F 73 MX r/2 psrlq N,Ib -
F 73 MX r/6 psllq N,Ib -
F 73 66 r/3 psrldq Ux,Ib -
F 73 66 r/7 pslldq Ux,Ib -
F 74-76 MX - pcmpeqb,pcmpeqw,pcmpeqd P,Q -
F 77 - - emms - -
F 78 66 r extrq Ux,Ib,Ib -
F 78 F2 r insertq Vx,Ux,Ib,Ib -
F 79 66 r extrq Vx,Ux -
F 79 F2 r insertq Vx,Ux -
F 78 - - vmread Ey,Gy f
F 79 - - vmwrite Gy,Ey f
F 7C 66 - haddpd Vx,Wx -
F 7C F2 - haddps Vx,Wx -
F 7D 66 - hsubpd Vx,Wx -
F 7D F2 - hsubps Vx,Wx -
F 7E - - movd|movd|movq Ey,Pq -
F 7E 66 - movd|movd|movq Ey,Vx -
F 7E F3 - movq Vx,Wq -
F 7F - - movq Qq,Pq -
F 7F 66 - movdqa Wx,Vx -
F 7F F3 - movdqu Wx,Vx -
F 80-8F - - jo,jno,jb,jae,je,jne,jbe,ja,js,jns,jp,jnp,jl,jge,jle,jg Jz fB
F 90-9F - - seto,setno,setb,setae,sete,setne,setbe,seta,sets,setns,setp,setnp,setl,setge,setle,setg Eb -
F A0 - - push =fs d
F A1 - - pop =fs d
F A2 - - cpuid - -
F A3 - - bt Ev,Gv -
F A4 - - shld Ev,Gv,Ib -
F A5 - - shld Ev,Gv,=cl -
F A8 - - push =gs d
F A9 - - pop =gs d
F AA - - rsm - -
F AB - - bts Ev,Gv L
F AC - - shrd Ev,Gv,Ib -
F AD - - shrd Ev,Gv,=cl -
F AE - m/0-1 fxsave64,fxrstor64 M W
F AE - m/4-6 xsave64,xrstor64,xsaveopt64 M W
F C7 - m/3-5 xrstors64,xsavec64,xsaves64 M W
F AE - m/0-1 fxsave,fxrstor M -
F AE - m/2-3 ldmxcsr,stmxcsr Md -
F AE - m/4-6 xsave,xrstor,xsaveopt M -
F AE - m/7 clflush Mb -
F AE 66 m/6 clwb Mb -
F AE 66 m/7 clflushopt Mb -
F AE - =E8 lfence - -
F AE - =F0 mfence - -
F AE - =F8 sfence - -
F AE F3 r/0-3 rdfsbase,rdgsbase,wrfsbase,wrgsbase Ry 6
F AE F3 r/5 incsspd|incsspd|incsspq Ry -
F AE F3 m/6 clrssbsy Mq -
F AF - - imul Gv,Ev -
F B0 - - cmpxchg Eb,Gb L
F B1 - - cmpxchg Ev,Gv L
F B2 - m lss Gz,Mp -
F B3 - - btr Ev,Gv L
F B4-B5 - m lfs,lgs Gz,Mp -
F B6 - - movzx Gv,Eb -
F B7 - - movzx Gv,Ew -
F B8 F3 - popcnt Gv,Ev -
F B9 - - ud1 Gv,Ev -
F BA - /4 bt Ev,Ib -
F BA - /5-7 bts,btr,btc Ev,Ib L
F BB - - btc Ev,Gv L
F BC - - bsf Gv,Ev -
F BC F3 - tzcnt Gv,Ev -
F BD - - bsr Gv,Ev -
F BD F3 - lzcnt Gv,Ev -
F BE - - movsx Gv,Eb -
F BF - - movsx Gv,Ew -
F C0 - - xadd Eb,Gb L
F C1 - - xadd Ev,Gv L
F C2 - - cmpps Vx,Wx,Ib -
F C2 66 - cmppd Vx,Wx,Ib -
F C2 F3 - cmpss Vx,Wd,Ib -
F C2 F2 - cmpsd Vx,Wq,Ib -
F C3 - m movnti My,Gy -
F C4 - - pinsrw Pq,Rw,Ib -
F C4 66 - pinsrw Vx,Rw,Ib -
F C5 - r pextrw Gd,Nq,Ib -
F C5 66 r pextrw Gd,Ux,Ib -
F C6 - - shufps Vx,Wx,Ib -
F C6 66 - shufpd Vx,Wx,Ib -
F C7 - m/1 cmpxchg8b Mq Lw
F C7 - m/1 cmpxchg16b Mx LW
F C7 - m/3-5 xrstors,xsavec,xsaves M -
F C7 - m/6 vmptrld Mq -
F C7 66 m/6 vmclear Mq -
F C7 F3 m/6 vmxon Mq -
F C7 - m/7 vmptrst Mq -
F C7 - r/6-7 rdrand,rdseed Rv -
F C7 F3 r/7 rdpid Rd -
F C8-CF - - bswap Zv -
F D0 66 - addsubpd Vx,Wx -
F D0 F2 - addsubps Vx,Wx -
F D1-D5 MX - psrlw,psrld,psrlq,paddq,pmullw P,Q -
F D6 66 - movq Wq,Vx -
F D6 F3 r movq2dq Vx,Nq -
F D6 F2 r movdq2q Pq,Ux -
F D7 - r pmovmskb Gd,Nq -
F D7 66 r pmovmskb Gd,Ux -
F D8-DF MX - psubusb,psubusw,pminub,pand,paddusb,paddusw,pmaxub,pandn P,Q -
F E0-E5 MX - pavgb,psraw,psrad,pavgw,pmulhuw,pmulhw P,Q -
F E6 66 - cvttpd2dq Vx,Wx -
F E6 F3 - cvtdq2pd Vx,Wq -
F E6 F2 - cvtpd2dq Vx,Wx -
F E7 - m movntq Mq,Pq -
F E7 66 m movntdq Mx,Vx -
F E8-EF MX - psubsb,psubsw,pminsw,por,paddsb,paddsw,pmaxsw,pxor P,Q -
F F0 F2 m lddqu Vx,Mx -
F F1-F6 MX - psllw,pslld,psllq,pmuludq,pmaddwd,psadbw P,Q -
F F7 - r maskmovq Pq,Nq -
F F7 66 r maskmovdqu Vx,Ux -
F F8-FE MX - psubb,psubw,psubd,psubq,paddb,paddw,paddd P,Q -
F FF - - ud0 Gv,Ev -

38 00-0B MX - pshufb,phaddw,phaddd,phaddsw,pmaddubsw,phsubw,phsubd,phsubsw,psignb,psignw,psignd,pmulhrsw P,Q -
38 10 66 - pblendvb Vx,Wx,=xmm0 -
38 14-15 66 - blendvps,blendvpd Vx,Wx,=xmm0 -
38 17 66 - ptest Vx,Wx -
38 1C-1E MX - pabsb,pabsw,pabsd P,Q -
38 20-25 66 - pmovsxbw,pmovsxbd,pmovsxbq,pmovsxwd,pmovsxwq,pmovsxdq Vx,Wq|Vx,Wd|Vx,Ww|Vx,Wq|Vx,Wd|Vx,Wq -
38 28-29 66 - pmuldq,pcmpeqq Vx,Wx -
38 2A 66 m movntdqa Vx,Mx -
38 2B 66 - packusdw Vx,Wx -
38 30-35 66 - pmovzxbw,pmovzxbd,pmovzxbq,pmovzxwd,pmovzxwq,pmovzxdq Vx,Wq|Vx,Wd|Vx,Ww|Vx,Wq|Vx,Wd|Vx,Wq -
38 37-41 66 - pcmpgtq,pminsb,pminsd,pminuw,pminud,pmaxsb,pmaxsd,pmaxuw,pmaxud,pmulld,phminposuw Vx,Wx -
38 80-82 66 m invept,invvpid,invpcid Gy,Mx f
38 C8-CA - - sha1nexte,sha1msg1,sha1msg2 Vx,Wx -
38 CB - - sha256rnds2 Vx,Wx,=xmm0 -
38 CC-CD - - sha256msg1,sha256msg2 Vx,Wx -
38 CF 66 - gf2p8mulb Vx,Wx -
38 D8 F3 m/0-3 aesencwide128kl,aesdecwide128kl,aesencwide256kl,aesdecwide256kl M -
38 DB-DF 66 - aesimc,aesenc,aesenclast,aesdec,aesdeclast Vx,Wx -
38 DC-DF F3 m aesenc128kl,aesdec128kl,aesenc256kl,aesdec256kl Vx,M -
38 F0 - m movbe Gv,Mv -
38 F1 - m movbe Mv,Gv -
38 F0 F2 - crc32 Gd,Eb -
38 F1 F2 - crc32 Gy,Ev -
38 F6 66 - adcx Gy,Ey -
38 F6 F3 - adox Gy,Ey -
38 F8 66 m movdir64b Ga,M -
38 F8 F2 m enqcmd Ga,M -
38 F8 F3 m enqcmds Ga,M -
38 F9 - m movdiri My,Gy -
38 FA F3 r encodekey128 Gd,Rd -
38 FB F3 r encodekey256 Gd,Rd -
38 FC - m aadd My,Gy -
38 FC 66 m aand My,Gy -
38 FC F2 m aor My,Gy -
38 FC F3 m axor My,Gy -

3A 08-09 66 - roundps,roundpd Vx,Wx,Ib -
3A 0A 66 - roundss Vx,Wd,Ib -
3A 0B 66 - roundsd Vx,Wq,Ib -
3A 0C-0E 66 - blendps,blendpd,pblendw Vx,Wx,Ib -
3A 0F MX - palignr P,Q,Ib -
3A 14 66 - pextrb Rd/b,Vx,Ib -
3A 15 66 - pextrw Rd/w,Vx,Ib -
3A 16 66 - pextrd|pextrd|pextrq Ey,Vx,Ib -
3A 17 66 - extractps Ed,Vx,Ib -
3A 20 66 - pinsrb Vx,Rd/b,Ib -
3A 21 66 - insertps Vx,Wd,Ib -
3A 22 66 - pinsrd|pinsrd|pinsrq Vx,Ey,Ib -
3A 40-42 66 - dpps,dppd,mpsadbw Vx,Wx,Ib -
3A 44 66 - pclmulqdq Vx,Wx,Ib -
3A 60-63 66 - pcmpestrm,pcmpestri,pcmpistrm,pcmpistri Vx,Wx,Ib -
3A CC - - sha1rnds4 Vx,Wx,Ib -
3A CE-CF 66 - gf2p8affineqb,gf2p8affineinvqb Vx,Wx,Ib -
3A DF 66 - aeskeygenassist Vx,Wx,Ib -

FP D8 - m/0-7 fadd,fmul,fcom,fcomp,fsub,fsubr,fdiv,fdivr Md -
FP D8 - r/0-1 fadd,fmul =st0,Fi -
FP D8 - r/2-3 fcom,fcomp Fi -
FP D8 - r/4-7 fsub,fsubr,fdiv,fdivr =st0,Fi -
FP D9 - m/0 fld Md -
FP D9 - m/2-3 fst,fstp Md -
FP D9 - m/4 fldenv M -
FP D9 - m/5 fldcw Mw -
FP D9 - m/6 fnstenv M -
FP D9 - m/7 fnstcw Mw -
FP D9 - r/0-1 fld,fxch Fi -
FP D9 - =D0 fnop - -
FP D9 - =E0-E1 fchs,fabs - -
FP D9 - =E4-E5 ftst,fxam - -
FP D9 - =E8-EE fld1,fldl2t,fldl2e,fldpi,fldlg2,fldln2,fldz - -
FP D9 - =F0-FF f2xm1,fyl2x,fptan,fpatan,fxtract,fprem1,fdecstp,fincstp,fprem,fyl2xp1,fsqrt,fsincos,frndint,fscale,fsin,fcos - -
FP DA - m/0-7 fiadd,fimul,ficom,ficomp,fisub,fisubr,fidiv,fidivr Md -
FP DA - r/0-3 fcmovb,fcmove,fcmovbe,fcmovu =st0,Fi -
FP DA - =E9 fucompp - -
FP DB - m/0-3 fild,fisttp,fist,fistp Md -
FP DB - m/5 fld Mt -
FP DB - m/7 fstp Mt -
FP DB - r/0-3 fcmovnb,fcmovne,fcmovnbe,fcmovnu =st0,Fi -
FP DB - =E2-E3 fnclex,fninit - -
FP DB - r/5-6 fucomi,fcomi =st0,Fi -
FP DC - m/0-7 fadd,fmul,fcom,fcomp,fsub,fsubr,fdiv,fdivr Mq -
FP DC - r/0-1 fadd,fmul Fi,=st0 -
FP DC - r/4-7 fsubr,fsub,fdivr,fdiv Fi,=st0 -
FP DD - m/0-3 fld,fisttp,fst,fstp Mq -
FP DD - m/4 frstor M -
FP DD - m/6 fnsave M -
FP DD - m/7 fnstsw Mw -
FP DD - r/0 ffree Fi -
FP DD - r/2-5 fst,fstp,fucom,fucomp Fi -
FP DE - m/0-7 fiadd,fimul,ficom,ficomp,fisub,fisubr,fidiv,fidivr Mw -
FP DE - r/0-1 faddp,fmulp Fi,=st0 -
FP DE - =D9 fcompp - -
FP DE - r/4-7 fsubrp,fsubp,fdivrp,fdivp Fi,=st0 -
FP DF - m/0-3 fild,fisttp,fist,fistp Mw -
FP DF - m/4 fbld Mt -
FP DF - m/5 fild Mq -
FP DF - m/6 fbstp Mt -
FP DF - m/7 fistp Mq -
FP DF - =E0 fnstsw =ax -
FP DF - r/5-6 fucomip,fcomip =st0,Fi -

3D 0C-0D - - pi2fw,pi2fd Pq,Qq -
3D 1C-1D - - pf2iw,pf2id Pq,Qq -
3D 8A - - pfnacc Pq,Qq -
3D 8E - - pfpnacc Pq,Qq -
3D 90 - - pfcmpge Pq,Qq -
3D 94 - - pfmin Pq,Qq -
3D 96-97 - - pfrcp,pfrsqrt Pq,Qq -
3D 9A - - pfsub Pq,Qq -
3D 9E - - pfadd Pq,Qq -
3D A0 - - pfcmpgt Pq,Qq -
3D A4 - - pfmax Pq,Qq -
F A7 - =C0 xstore - p
F A7 - =C8 xcryptecb - p
F A7 - =D0 xcryptcbc - p
F A7 - =D8 xcryptctr - p
F A7 - =E0 xcryptcfb - p
F A7 - =E8 xcryptofb - p
F A6 - =C0 montmul - p
F A6 - =C8 xsha1 - p
F A6 - =D0 xsha256 - p
3D A6-A7 - - pfrcpit1,pfrsqit1 Pq,Qq -
3D AA - - pfsubr Pq,Qq -
3D AE - - pfacc Pq,Qq -
3D B0 - - pfcmpeq Pq,Qq -
3D B4 - - pfmul Pq,Qq -
3D B6-B7 - - pfrcpit2,pmulhrw Pq,Qq -
3D BB - - pswapd Pq,Qq -
3D BF - - pavgusb Pq,Qq -
)";

// The Cyrix opcodes that take the place of standard ones under name-set
// bit 1 (the extended MMX instructions and the state save and restore).
constexpr std::string_view kCyrixTable = R"(
F 50-52 - - paveb,paddsiw,pmagw Pq,Qq c
F 54-55 - - pdistib,psubsiw Pq,Mq c
F 58-5E - - pmvzb,pmulhrw,pmvnzb,pmvlzb,pmvgezb,pmulhriw,pmachriw Pq,Mq c
F 78 - m svdc Mt,Sw c
F 79 - m rsdc Sw,Mt c
F 7A-7B - m svldt,rsldt Mt c
F 7C-7D - m svts,rsts Mt c
F 7E - - smint - c
)";

// The VEX, XOP and EVEX maps: V1-V3 the VEX maps 0F, 0F38 and 0F3A (an
// EVEX form lies in the same map, flag e or E), X8-XA the XOP maps, E5
// and E6 the EVEX maps 5 and 6 (half precision). Their
// operand kinds: X a vector register of the vector length (xmm, ymm, zmm),
// Y always xmm, K a mask register; the second letter says where it comes
// from (r ModRM reg, v VEX.vvvv, m ModRM r/m as register or memory, u r/m
// register only, i bits 7-4 of an immediate byte); after it an X memory
// operand of h, q or e is a half, a quarter or an eighth of the vector
// length (an X register of h half its length, at least xmm), of d 8 bytes
// at 128 bits and the whole length above, and a Y or K memory operand
// gives its size in bytes (16 or 8 when none). Xs is a vector-indexed
// memory operand (SIB with a vector register as index): the index is the
// vector length (f) or half of it (h), then the element size. T is a
// tile register (r, u, v) or the memory of the tile instructions: Tm any,
// Ts with a SIB byte. Hy is a general
// register named by VEX.vvvv. More flags: e an EVEX form of the same
// name, E EVEX only, b broadcast, r rounding, s exceptions suppressed,
// 0 and 1 EVEX.W.
constexpr std::string_view kVexTable = R"(
V1 10 - - vmovups Xr,Xm e0
V1 10 66 - vmovupd Xr,Xm e1
V1 10 F3 r vmovss Yr,Yv,Yu e0
V1 10 F3 m vmovss Yr,Ym4 e0
V1 10 F2 r vmovsd Yr,Yv,Yu e1
V1 10 F2 m vmovsd Yr,Ym8 e1
V1 11 - - vmovups Xm,Xr e0
V1 11 66 - vmovupd Xm,Xr e1
V1 11 F3 r vmovss Yu,Yv,Yr e0
V1 11 F3 m vmovss Ym4,Yr e0
V1 11 F2 r vmovsd Yu,Yv,Yr e1
V1 11 F2 m vmovsd Ym8,Yr e1
V1 12 - m vmovlps Yr,Yv,Ym8 le0
V1 12 - r vmovhlps Yr,Yv,Yu le0
V1 12 66 m vmovlpd Yr,Yv,Ym8 le1
V1 12 F3 - vmovsldup Xr,Xm e0
V1 13 - m vmovlps Ym8,Yr le0
V1 13 66 m vmovlpd Ym8,Yr le1
V1 14 - - vunpcklps Xr,Xv,Xm e0b
V1 14 66 - vunpcklpd Xr,Xv,Xm e1b
V1 15 - - vunpckhps Xr,Xv,Xm e0b
V1 15 66 - vunpckhpd Xr,Xv,Xm e1b
V1 16 - m vmovhps Yr,Yv,Ym8 le0
V1 16 - r vmovlhps Yr,Yv,Yu le0
V1 16 66 m vmovhpd Yr,Yv,Ym8 le1
V1 16 F3 - vmovshdup Xr,Xm e0
V1 17 - m vmovhps Ym8,Yr le0
V1 17 66 m vmovhpd Ym8,Yr le1
V1 28 - - vmovaps Xr,Xm e0
V1 28 66 - vmovapd Xr,Xm e1
V1 29 - - vmovaps Xm,Xr e0
V1 29 66 - vmovapd Xm,Xr e1
V1 2A F3 - vcvtsi2ss Yr,Yv,Ey er
V1 2A F2 - vcvtsi2sd Yr,Yv,Ey e
V1 2B - m vmovntps Xm,Xr e0
V1 2B 66 m vmovntpd Xm,Xr e1
V1 2C F3 - vcvttss2si Gy,Ym4 es
V1 2C F2 - vcvttsd2si Gy,Ym8 es
V1 2D F3 - vcvtss2si Gy,Ym4 er
V1 2D F2 - vcvtsd2si Gy,Ym8 er
V1 2E - - vucomiss Yr,Ym4 e0s
V1 2E 66 - vucomisd Yr,Ym8 e1s
V1 2F - - vcomiss Yr,Ym4 e0s
V1 2F 66 - vcomisd Yr,Ym8 e1s
V1 50 - r vmovmskps Gd,Xu -
V1 50 66 r vmovmskpd Gd,Xu -
V1 51 - - vsqrtps Xr,Xm e0br
V1 51 66 - vsqrtpd Xr,Xm e1br
V1 51 F3 - vsqrtss Yr,Yv,Ym4 e0r
V1 51 F2 - vsqrtsd Yr,Yv,Ym8 e1r
V1 52 - - vrsqrtps Xr,Xm -
V1 52 F3 - vrsqrtss Yr,Yv,Ym4 -
V1 53 - - vrcpps Xr,Xm -
V1 53 F3 - vrcpss Yr,Yv,Ym4 -
V1 54-57 - - vandps,vandnps,vorps,vxorps Xr,Xv,Xm e0b
V1 54-57 66 - vandpd,vandnpd,vorpd,vxorpd Xr,Xv,Xm e1b
V1 58-59 - - vaddps,vmulps Xr,Xv,Xm e0br
V1 58-59 66 - vaddpd,vmulpd Xr,Xv,Xm e1br
V1 58-59 F3 - vaddss,vmulss Yr,Yv,Ym4 e0r
V1 58-59 F2 - vaddsd,vmulsd Yr,Yv,Ym8 e1r
V1 5A - - vcvtps2pd Xr,Xmh e0bs
V1 5A 66 - vcvtpd2ps Xrh,Xm e1br
V1 5A F3 - vcvtss2sd Yr,Yv,Ym4 e0s
V1 5A F2 - vcvtsd2ss Yr,Yv,Ym8 e1r
V1 5B - - vcvtdq2ps Xr,Xm e0br
V1 5B 66 - vcvtps2dq Xr,Xm e0br
V1 5B F3 - vcvttps2dq Xr,Xm e0bs
V1 5C-5F - - vsubps,vminps,vdivps,vmaxps Xr,Xv,Xm e0b
V1 5C-5F 66 - vsubpd,vminpd,vdivpd,vmaxpd Xr,Xv,Xm e1b
V1 5C-5F F3 - vsubss,vminss,vdivss,vmaxss Yr,Yv,Ym4 e0
V1 5C-5F F2 - vsubsd,vminsd,vdivsd,vmaxsd Yr,Yv,Ym8 e1
V1 60-61 66 - vpunpcklbw,vpunpcklwd Xr,Xv,Xm e
V1 62 66 - vpunpckldq Xr,Xv,Xm e0b
V1 63 66 - vpacksswb Xr,Xv,Xm e
V1 64-66 66 - vpcmpgtb,vpcmpgtw,vpcmpgtd Xr,Xv,Xm -
V1 67-69 66 - vpackuswb,vpunpckhbw,vpunpckhwd Xr,Xv,Xm e
V1 6A-6B 66 - vpunpckhdq,vpackssdw Xr,Xv,Xm e0b
V1 6C-6D 66 - vpunpcklqdq,vpunpckhqdq Xr,Xv,Xm e1b
V1 6E 66 - vmovd Yr,Ed lwe
V1 6E 66 - vmovq Yr,Eq lW6e
V1 6E 66 - vmovd Yr,Ed lWi
V1 6F 66 - vmovdqa Xr,Xm -
V1 6F F3 - vmovdqu Xr,Xm -
V1 6F 66 - vmovdqa32 Xr,Xm Ew
V1 6F 66 - vmovdqa64 Xr,Xm EW
V1 6F F3 - vmovdqu32 Xr,Xm Ew
V1 6F F3 - vmovdqu64 Xr,Xm EW
V1 6F F2 - vmovdqu8 Xr,Xm Ew
V1 6F F2 - vmovdqu16 Xr,Xm EW
V1 70 66 - vpshufd Xr,Xm,Ib e0b
V1 70 F3 - vpshufhw Xr,Xm,Ib e
V1 70 F2 - vpshuflw Xr,Xm,Ib e
V1 71 66 r/2 vpsrlw Xv,Xu,Ib -
V1 71 66 r/4 vpsraw Xv,Xu,Ib -
V1 71 66 r/6 vpsllw Xv,Xu,Ib -
V1 72 66 r/2 vpsrld Xv,Xu,Ib -
V1 72 66 r/4 vpsrad Xv,Xu,Ib -
V1 72 66 r/6 vpslld Xv,Xu,Ib -
V1 73 66 r/2 vpsrlq Xv,Xu,Ib -
V1 73 66 r/3 vpsrldq Xv,Xu,Ib -
V1 73 66 r/6 vpsllq Xv,Xu,Ib -
V1 73 66 r/7 vpslldq Xv,Xu,Ib -
V1 74-76 66 - vpcmpeqb,vpcmpeqw,vpcmpeqd Xr,Xv,Xm -
V1 77 - - vzeroupper - l
V1 77 - - vzeroall - V
V1 7C 66 - vhaddpd Xr,Xv,Xm -
V1 7C F2 - vhaddps Xr,Xv,Xm -
V1 7D 66 - vhsubpd Xr,Xv,Xm -
V1 7D F2 - vhsubps Xr,Xv,Xm -
V1 7E 66 - vmovd Ed,Yr lwe
V1 7E 66 - vmovq Eq,Yr lW6e
V1 7E 66 - vmovd Ed,Yr lWi
V1 7E F3 - vmovq Yr,Ym8 le1
V1 7F 66 - vmovdqa Xm,Xr -
V1 7F F3 - vmovdqu Xm,Xr -
V1 7F 66 - vmovdqa32 Xm,Xr Ew
V1 7F 66 - vmovdqa64 Xm,Xr EW
V1 7F F3 - vmovdqu32 Xm,Xr Ew
V1 7F F3 - vmovdqu64 Xm,Xr EW
V1 7F F2 - vmovdqu8 Xm,Xr Ew
V1 7F F2 - vmovdqu16 Xm,Xr EW
V1 AE - m/2 vldmxcsr Md l
V1 AE - m/3 vstmxcsr Md l
V1 C2 - - vcmpps Xr,Xv,Xm,Ib -
V1 C2 66 - vcmppd Xr,Xv,Xm,Ib -
V1 C2 F3 - vcmpss Yr,Yv,Ym4,Ib -
V1 C2 F2 - vcmpsd Yr,Yv,Ym8,Ib -
V1 C2 - - vcmpps Kr,Xv,Xm,Ib E0bs
V1 C2 66 - vcmppd Kr,Xv,Xm,Ib E1bs
V1 C4 66 - vpinsrw Yr,Yv,Rd/w,Ib le
V1 C5 66 r vpextrw Gd,Yu,Ib le
V1 C6 - - vshufps Xr,Xv,Xm,Ib e0b
V1 C6 66 - vshufpd Xr,Xv,Xm,Ib e1b
V1 D0 66 - vaddsubpd Xr,Xv,Xm -
V1 D0 F2 - vaddsubps Xr,Xv,Xm -
V1 D1 66 - vpsrlw Xr,Xv,Ym16 e
V1 D2 66 - vpsrld Xr,Xv,Ym16 e0
V1 D3 66 - vpsrlq Xr,Xv,Ym16 e1
V1 D4 66 - vpaddq Xr,Xv,Xm e1b
V1 D5 66 - vpmullw Xr,Xv,Xm e
V1 D6 66 - vmovq Ym8,Yr le1
V1 D7 66 r vpmovmskb Gd,Xu -
V1 D8-D9 66 - vpsubusb,vpsubusw Xr,Xv,Xm e
V1 DA 66 - vpminub Xr,Xv,Xm e
V1 DB 66 - vpand Xr,Xv,Xm -
V1 DB 66 - vpandd Xr,Xv,Xm E0b
V1 DB 66 - vpandq Xr,Xv,Xm E1b
V1 DC-DE 66 - vpaddusb,vpaddusw,vpmaxub Xr,Xv,Xm e
V1 DF 66 - vpandn Xr,Xv,Xm -
V1 DF 66 - vpandnd Xr,Xv,Xm E0b
V1 DF 66 - vpandnq Xr,Xv,Xm E1b
V1 E0 66 - vpavgb Xr,Xv,Xm e
V1 E1 66 - vpsraw Xr,Xv,Ym16 e
V1 E2 66 - vpsrad Xr,Xv,Ym16 e0
V1 E3-E5 66 - vpavgw,vpmulhuw,vpmulhw Xr,Xv,Xm e
V1 E6 66 - vcvttpd2dq Xrh,Xm e1bs
V1 E6 F3 - vcvtdq2pd Xr,Xmh e0b
V1 E6 F2 - vcvtpd2dq Xrh,Xm e1br
V1 E7 66 m vmovntdq Xm,Xr e0
V1 E8-EA 66 - vpsubsb,vpsubsw,vpminsw Xr,Xv,Xm e
V1 EB 66 - vpor Xr,Xv,Xm -
V1 EB 66 - vpord Xr,Xv,Xm E0b
V1 EB 66 - vporq Xr,Xv,Xm E1b
V1 EC-EE 66 - vpaddsb,vpaddsw,vpmaxsw Xr,Xv,Xm e
V1 EF 66 - vpxor Xr,Xv,Xm -
V1 EF 66 - vpxord Xr,Xv,Xm E0b
V1 EF 66 - vpxorq Xr,Xv,Xm E1b
V1 F0 F2 m vlddqu Xr,Xm -
V1 F1 66 - vpsllw Xr,Xv,Ym16 e
V1 F2 66 - vpslld Xr,Xv,Ym16 e0
V1 F3 66 - vpsllq Xr,Xv,Ym16 e1
V1 F4 66 - vpmuludq Xr,Xv,Xm e1b
V1 F5-F6 66 - vpmaddwd,vpsadbw Xr,Xv,Xm e
V1 F7 66 r vmaskmovdqu Yr,Yu l
V1 F8-F9 66 - vpsubb,vpsubw Xr,Xv,Xm e
V1 FA 66 - vpsubd Xr,Xv,Xm e0b
V1 FB 66 - vpsubq Xr,Xv,Xm e1b
V1 FC-FD 66 - vpaddb,vpaddw Xr,Xv,Xm e
V1 FE 66 - vpaddd Xr,Xv,Xm e0b
V2 00 66 - vpshufb Xr,Xv,Xm e
V2 01-03 66 - vphaddw,vphaddd,vphaddsw Xr,Xv,Xm -
V2 04 66 - vpmaddubsw Xr,Xv,Xm e
V2 05-0A 66 - vphsubw,vphsubd,vphsubsw,vpsignb,vpsignw,vpsignd Xr,Xv,Xm -
V2 0B 66 - vpmulhrsw Xr,Xv,Xm e
V2 0C 66 - vpermilps Xr,Xv,Xm we0b
V2 0D 66 - vpermilpd Xr,Xv,Xm we1b
V2 0E 66 - vtestps Xr,Xm w
V2 0F 66 - vtestpd Xr,Xm w
V2 13 66 - vcvtph2ps Xr,Xmh we0s
V2 16 66 - vpermps Xr,Xv,Xm wV
V2 17 66 - vptest Xr,Xm -
V2 18 66 - vbroadcastss Xr,Ym4 we0
V2 19 66 - vbroadcastsd Xr,Ym8 wV
V2 1A 66 m vbroadcastf128 Xr,Ym16 wV
V2 1C-1D 66 - vpabsb,vpabsw Xr,Xm e
V2 1E 66 - vpabsd Xr,Xm e0b
V2 20 66 - vpmovsxbw Xr,Xmh e
V2 21 66 - vpmovsxbd Xr,Xmq e
V2 22 66 - vpmovsxbq Xr,Xme e
V2 23 66 - vpmovsxwd Xr,Xmh e
V2 24 66 - vpmovsxwq Xr,Xmq e
V2 25 66 - vpmovsxdq Xr,Xmh e0
V2 28 66 - vpmuldq Xr,Xv,Xm e1b
V2 29 66 - vpcmpeqq Xr,Xv,Xm -
V2 2A 66 m vmovntdqa Xr,Xm e0
V2 2B 66 - vpackusdw Xr,Xv,Xm e0b
V2 2C 66 m vmaskmovps Xr,Xv,Xm w
V2 2D 66 m vmaskmovpd Xr,Xv,Xm w
V2 2E 66 m vmaskmovps Xm,Xv,Xr w
V2 2F 66 m vmaskmovpd Xm,Xv,Xr w
V2 30 66 - vpmovzxbw Xr,Xmh e
V2 31 66 - vpmovzxbd Xr,Xmq e
V2 32 66 - vpmovzxbq Xr,Xme e
V2 33 66 - vpmovzxwd Xr,Xmh e
V2 34 66 - vpmovzxwq Xr,Xmq e
V2 35 66 - vpmovzxdq Xr,Xmh e0
V2 36 66 - vpermd Xr,Xv,Xm wV
V2 37 66 - vpcmpgtq Xr,Xv,Xm -
V2 38 66 - vpminsb Xr,Xv,Xm e
V2 39 66 - vpminsd Xr,Xv,Xm e0b
V2 3A 66 - vpminuw Xr,Xv,Xm e
V2 3B 66 - vpminud Xr,Xv,Xm e0b
V2 3C 66 - vpmaxsb Xr,Xv,Xm e
V2 3D 66 - vpmaxsd Xr,Xv,Xm e0b
V2 3E 66 - vpmaxuw Xr,Xv,Xm e
V2 3F 66 - vpmaxud Xr,Xv,Xm e0b
V2 40 66 - vpmulld Xr,Xv,Xm e0b
V2 41 66 - vphminposuw Yr,Ym16 l
V2 45 66 - vpsrlvd Xr,Xv,Xm we0b
V2 45 66 - vpsrlvq Xr,Xv,Xm We1b
V2 46 66 - vpsravd Xr,Xv,Xm we0b
V2 47 66 - vpsllvd Xr,Xv,Xm we0b
V2 47 66 - vpsllvq Xr,Xv,Xm We1b
V2 58 66 - vpbroadcastd Xr,Ym4 we0
V2 59 66 - vpbroadcastq Xr,Ym8 w
V2 5A 66 m vbroadcasti128 Xr,Ym16 wV
V2 78 66 - vpbroadcastb Xr,Ym1 we0
V2 79 66 - vpbroadcastw Xr,Ym2 we0
V2 8C 66 m vpmaskmovd Xr,Xv,Xm w
V2 8C 66 m vpmaskmovq Xr,Xv,Xm W
V2 8E 66 m vpmaskmovd Xm,Xv,Xr w
V2 8E 66 m vpmaskmovq Xm,Xv,Xr W
V2 96-98 66 - vfmaddsub132ps,vfmsubadd132ps,vfmadd132ps Xr,Xv,Xm we0br
V2 96-98 66 - vfmaddsub132pd,vfmsubadd132pd,vfmadd132pd Xr,Xv,Xm We1br
V2 99 66 - vfmadd132ss Yr,Yv,Ym4 we0r
V2 99 66 - vfmadd132sd Yr,Yv,Ym8 We1r
V2 9A 66 - vfmsub132ps Xr,Xv,Xm we0br
V2 9A 66 - vfmsub132pd Xr,Xv,Xm We1br
V2 9B 66 - vfmsub132ss Yr,Yv,Ym4 we0r
V2 9B 66 - vfmsub132sd Yr,Yv,Ym8 We1r
V2 9C 66 - vfnmadd132ps Xr,Xv,Xm we0br
V2 9C 66 - vfnmadd132pd Xr,Xv,Xm We1br
V2 9D 66 - vfnmadd132ss Yr,Yv,Ym4 we0r
V2 9D 66 - vfnmadd132sd Yr,Yv,Ym8 We1r
V2 9E 66 - vfnmsub132ps Xr,Xv,Xm we0br
V2 9E 66 - vfnmsub132pd Xr,Xv,Xm We1br
V2 9F 66 - vfnmsub132ss Yr,Yv,Ym4 we0r
V2 9F 66 - vfnmsub132sd Yr,Yv,Ym8 We1r
V2 A6-A8 66 - vfmaddsub213ps,vfmsubadd213ps,vfmadd213ps Xr,Xv,Xm we0br
V2 A6-A8 66 - vfmaddsub213pd,vfmsubadd213pd,vfmadd213pd Xr,Xv,Xm We1br
V2 A9 66 - vfmadd213ss Yr,Yv,Ym4 we0r
V2 A9 66 - vfmadd213sd Yr,Yv,Ym8 We1r
V2 AA 66 - vfmsub213ps Xr,Xv,Xm we0br
V2 AA 66 - vfmsub213pd Xr,Xv,Xm We1br
V2 AB 66 - vfmsub213ss Yr,Yv,Ym4 we0r
V2 AB 66 - vfmsub213sd Yr,Yv,Ym8 We1r
V2 AC 66 - vfnmadd213ps Xr,Xv,Xm we0br
V2 AC 66 - vfnmadd213pd Xr,Xv,Xm We1br
V2 AD 66 - vfnmadd213ss Yr,Yv,Ym4 we0r
V2 AD 66 - vfnmadd213sd Yr,Yv,Ym8 We1r
V2 AE 66 - vfnmsub213ps Xr,Xv,Xm we0br
V2 AE 66 - vfnmsub213pd Xr,Xv,Xm We1br
V2 AF 66 - vfnmsub213ss Yr,Yv,Ym4 we0r
V2 AF 66 - vfnmsub213sd Yr,Yv,Ym8 We1r
V2 B6-B8 66 - vfmaddsub231ps,vfmsubadd231ps,vfmadd231ps Xr,Xv,Xm we0br
V2 B6-B8 66 - vfmaddsub231pd,vfmsubadd231pd,vfmadd231pd Xr,Xv,Xm We1br
V2 B9 66 - vfmadd231ss Yr,Yv,Ym4 we0r
V2 B9 66 - vfmadd231sd Yr,Yv,Ym8 We1r
V2 BA 66 - vfmsub231ps Xr,Xv,Xm we0br
V2 BA 66 - vfmsub231pd Xr,Xv,Xm We1br
V2 BB 66 - vfmsub231ss Yr,Yv,Ym4 we0r
V2 BB 66 - vfmsub231sd Yr,Yv,Ym8 We1r
V2 BC 66 - vfnmadd231ps Xr,Xv,Xm we0br
V2 BC 66 - vfnmadd231pd Xr,Xv,Xm We1br
V2 BD 66 - vfnmadd231ss Yr,Yv,Ym4 we0r
V2 BD 66 - vfnmadd231sd Yr,Yv,Ym8 We1r
V2 BE 66 - vfnmsub231ps Xr,Xv,Xm we0br
V2 BE 66 - vfnmsub231pd Xr,Xv,Xm We1br
V2 BF 66 - vfnmsub231ss Yr,Yv,Ym4 we0r
V2 BF 66 - vfnmsub231sd Yr,Yv,Ym8 We1r
V2 DB 66 - vaesimc Yr,Ym16 l
V2 DC-DF 66 - vaesenc,vaesenclast,vaesdec,vaesdeclast Xr,Xv,Xm e
V2 F2 - - andn Gy,Hy,Ey l
V2 F3 - /1 blsr Hy,Ey l
V2 F3 - /2 blsmsk Hy,Ey l
V2 F3 - /3 blsi Hy,Ey l
V2 F5 - - bzhi Gy,Ey,Hy l
V2 F5 F3 - pext Gy,Hy,Ey l
V2 F5 F2 - pdep Gy,Hy,Ey l
V2 F6 F2 - mulx Gy,Hy,Ey l
V2 F7 - - bextr Gy,Ey,Hy l
V2 F7 66 - shlx Gy,Ey,Hy l
V2 F7 F3 - sarx Gy,Ey,Hy l
V2 F7 F2 - shrx Gy,Ey,Hy l
V3 00 66 - vpermq Xr,Xm,Ib WVe1b
V3 01 66 - vpermpd Xr,Xm,Ib WVe1b
V3 02 66 - vpblendd Xr,Xv,Xm,Ib w
V3 04 66 - vpermilps Xr,Xm,Ib we0b
V3 05 66 - vpermilpd Xr,Xm,Ib we1b
V3 06 66 - vperm2f128 Xr,Xv,Xm,Ib wV
V3 08 66 - vroundps Xr,Xm,Ib -
V3 09 66 - vroundpd Xr,Xm,Ib -
V3 0A 66 - vroundss Yr,Yv,Ym4,Ib -
V3 0B 66 - vroundsd Yr,Yv,Ym8,Ib -
V3 0C-0E 66 - vblendps,vblendpd,vpblendw Xr,Xv,Xm,Ib -
V3 0F 66 - vpalignr Xr,Xv,Xm,Ib e
V3 14 66 - vpextrb Rd/b,Yr,Ib le
V3 15 66 - vpextrw Rd/w,Yr,Ib le
V3 16 66 - vpextrd Ed,Yr,Ib lwe
V3 16 66 - vpextrq Eq,Yr,Ib lW6e
V3 16 66 - vpextrd Ed,Yr,Ib lWi
V3 17 66 - vextractps Ed,Yr,Ib le
V3 18 66 - vinsertf128 Xr,Xv,Ym16,Ib wV
V3 19 66 - vextractf128 Ym16,Xr,Ib wV
V3 1D 66 - vcvtps2ph Xmh,Xr,Ib we0s
V3 20 66 - vpinsrb Yr,Yv,Rd/b,Ib le
V3 21 66 - vinsertps Yr,Yv,Ym4,Ib le0
V3 22 66 - vpinsrd Yr,Yv,Ed,Ib lwe
V3 22 66 - vpinsrq Yr,Yv,Eq,Ib lW6e
V3 22 66 - vpinsrd Yr,Yv,Ed,Ib lWi
V3 38 66 - vinserti128 Xr,Xv,Ym16,Ib wV
V3 39 66 - vextracti128 Ym16,Xr,Ib wV
V3 40 66 - vdpps Xr,Xv,Xm,Ib -
V3 41 66 - vdppd Yr,Yv,Ym16,Ib l
V3 42 66 - vmpsadbw Xr,Xv,Xm,Ib -
V3 44 66 - vpclmulqdq Xr,Xv,Xm,Ib e
V3 46 66 - vperm2i128 Xr,Xv,Xm,Ib wV
V3 4A 66 - vblendvps Xr,Xv,Xm,Xi w
V3 4B 66 - vblendvpd Xr,Xv,Xm,Xi w
V3 4C 66 - vpblendvb Xr,Xv,Xm,Xi w
V3 60-63 66 - vpcmpestrm,vpcmpestri,vpcmpistrm,vpcmpistri Yr,Ym16,Ib l
V3 DF 66 - vaeskeygenassist Yr,Ym16,Ib l
V3 F0 F2 - rorx Gy,Ey,Ib l
V1 41 - - kandw Kr,Kv,Ku Vw
V1 41 - - kandq Kr,Kv,Ku VW
V1 41 66 - kandb Kr,Kv,Ku Vw
V1 41 66 - kandd Kr,Kv,Ku VW
V1 42 - - kandnw Kr,Kv,Ku Vw
V1 42 - - kandnq Kr,Kv,Ku VW
V1 42 66 - kandnb Kr,Kv,Ku Vw
V1 42 66 - kandnd Kr,Kv,Ku VW
V1 44 - - knotw Kr,Ku lw
V1 44 - - knotq Kr,Ku lW
V1 44 66 - knotb Kr,Ku lw
V1 44 66 - knotd Kr,Ku lW
V1 45 - - korw Kr,Kv,Ku Vw
V1 45 - - korq Kr,Kv,Ku VW
V1 45 66 - korb Kr,Kv,Ku Vw
V1 45 66 - kord Kr,Kv,Ku VW
V1 46 - - kxnorw Kr,Kv,Ku Vw
V1 46 - - kxnorq Kr,Kv,Ku VW
V1 46 66 - kxnorb Kr,Kv,Ku Vw
V1 46 66 - kxnord Kr,Kv,Ku VW
V1 47 - - kxorw Kr,Kv,Ku Vw
V1 47 - - kxorq Kr,Kv,Ku VW
V1 47 66 - kxorb Kr,Kv,Ku Vw
V1 47 66 - kxord Kr,Kv,Ku VW
V1 4A - - kaddw Kr,Kv,Ku Vw
V1 4A - - kaddq Kr,Kv,Ku VW
V1 4A 66 - kaddb Kr,Kv,Ku Vw
V1 4A 66 - kaddd Kr,Kv,Ku VW
V1 4B 66 - kunpckbw Kr,Kv,Ku Vw
V1 4B - - kunpckwd Kr,Kv,Ku Vw
V1 4B - - kunpckdq Kr,Kv,Ku VW
V1 90 - - kmovw Kr,Km2 lw
V1 90 - - kmovq Kr,Km8 lW
V1 90 66 - kmovb Kr,Km1 lw
V1 90 66 - kmovd Kr,Km4 lW
V1 91 - m kmovw Km2,Kr lw
V1 91 - m kmovq Km8,Kr lW
V1 91 66 m kmovb Km1,Kr lw
V1 91 66 m kmovd Km4,Kr lW
V1 92 - r kmovw Kr,Rd lw
V1 92 66 r kmovb Kr,Rd lw
V1 92 F2 r kmovd Kr,Rd lw
V1 92 F2 r kmovq Kr,Rq lW6
V1 93 - r kmovw Gd,Ku lw
V1 93 66 r kmovb Gd,Ku lw
V1 93 F2 r kmovd Gd,Ku lw
V1 93 F2 r kmovq Gq,Ku lW6
V1 98 - - kortestw Kr,Ku lw
V1 98 - - kortestq Kr,Ku lW
V1 98 66 - kortestb Kr,Ku lw
V1 98 66 - kortestd Kr,Ku lW
V1 99 - - ktestw Kr,Ku lw
V1 99 - - ktestq Kr,Ku lW
V1 99 66 - ktestb Kr,Ku lw
V1 99 66 - ktestd Kr,Ku lW
V3 30 66 r kshiftrb Kr,Ku,Ib lw
V3 30 66 r kshiftrw Kr,Ku,Ib lW
V3 31 66 r kshiftrd Kr,Ku,Ib lw
V3 31 66 r kshiftrq Kr,Ku,Ib lW
V3 32 66 r kshiftlb Kr,Ku,Ib lw
V3 32 66 r kshiftlw Kr,Ku,Ib lW
V3 33 66 r kshiftld Kr,Ku,Ib lw
V3 33 66 r kshiftlq Kr,Ku,Ib lW
V1 5B - - vcvtqq2ps Xrh,Xm E1br
V1 64-65 66 - vpcmpgtb,vpcmpgtw Kr,Xv,Xm E
V1 66 66 - vpcmpgtd Kr,Xv,Xm E0b
V1 74-75 66 - vpcmpeqb,vpcmpeqw Kr,Xv,Xm E
V1 76 66 - vpcmpeqd Kr,Xv,Xm E0b
V1 71 66 /2 vpsrlw Xv,Xm,Ib E
V1 71 66 /4 vpsraw Xv,Xm,Ib E
V1 71 66 /6 vpsllw Xv,Xm,Ib E
V1 72 66 /0 vprord Xv,Xm,Ib E0b
V1 72 66 /0 vprorq Xv,Xm,Ib E1b
V1 72 66 /1 vprold Xv,Xm,Ib E0b
V1 72 66 /1 vprolq Xv,Xm,Ib E1b
V1 72 66 /2 vpsrld Xv,Xm,Ib E0b
V1 72 66 /4 vpsrad Xv,Xm,Ib E0b
V1 72 66 /4 vpsraq Xv,Xm,Ib E1b
V1 72 66 /6 vpslld Xv,Xm,Ib E0b
V1 73 66 /2 vpsrlq Xv,Xm,Ib E1b
V1 73 66 /3 vpsrldq Xv,Xm,Ib E
V1 73 66 /6 vpsllq Xv,Xm,Ib E1b
V1 73 66 /7 vpslldq Xv,Xm,Ib E
V1 78 - - vcvttps2udq Xr,Xm E0bs
V1 78 - - vcvttpd2udq Xrh,Xm E1bs
V1 78 66 - vcvttps2uqq Xr,Xmh E0bs
V1 78 66 - vcvttpd2uqq Xr,Xm E1bs
V1 78 F3 - vcvttss2usi Gy,Ym4 Es
V1 78 F2 - vcvttsd2usi Gy,Ym8 Es
V1 79 - - vcvtps2udq Xr,Xm E0br
V1 79 - - vcvtpd2udq Xrh,Xm E1br
V1 79 66 - vcvtps2uqq Xr,Xmh E0br
V1 79 66 - vcvtpd2uqq Xr,Xm E1br
V1 79 F3 - vcvtss2usi Gy,Ym4 Er
V1 79 F2 - vcvtsd2usi Gy,Ym8 Er
V1 7A 66 - vcvttps2qq Xr,Xmh E0bs
V1 7A 66 - vcvttpd2qq Xr,Xm E1bs
V1 7A F3 - vcvtudq2pd Xr,Xmh E0b
V1 7A F3 - vcvtuqq2pd Xr,Xm E1br
V1 7A F2 - vcvtudq2ps Xr,Xm E0br
V1 7A F2 - vcvtuqq2ps Xrh,Xm E1br
V1 7B 66 - vcvtps2qq Xr,Xmh E0br
V1 7B 66 - vcvtpd2qq Xr,Xm E1br
V1 7B F3 - vcvtusi2ss Yr,Yv,Ey Er
V1 7B F2 - vcvtusi2sd Yr,Yv,Ey E
V1 C2 F3 - vcmpss Kr,Yv,Ym4,Ib E0s
V1 C2 F2 - vcmpsd Kr,Yv,Ym8,Ib E1s
V1 E2 66 - vpsraq Xr,Xv,Ym16 E1
V1 E6 F3 - vcvtqq2pd Xr,Xm E1br
V2 10 66 - vpsrlvw Xr,Xv,Xm E1
V2 11 66 - vpsravw Xr,Xv,Xm E1
V2 12 66 - vpsllvw Xr,Xv,Xm E1
V2 10 F3 - vpmovuswb Xmh,Xr E0
V2 11 F3 - vpmovusdb Xmq,Xr E0
V2 12 F3 - vpmovusqb Xme,Xr E0
V2 13 F3 - vpmovusdw Xmh,Xr E0
V2 14 F3 - vpmovusqw Xmq,Xr E0
V2 15 F3 - vpmovusqd Xmh,Xr E0
V2 20 F3 - vpmovswb Xmh,Xr E0
V2 21 F3 - vpmovsdb Xmq,Xr E0
V2 22 F3 - vpmovsqb Xme,Xr E0
V2 23 F3 - vpmovsdw Xmh,Xr E0
V2 24 F3 - vpmovsqw Xmq,Xr E0
V2 25 F3 - vpmovsqd Xmh,Xr E0
V2 30 F3 - vpmovwb Xmh,Xr E0
V2 31 F3 - vpmovdb Xmq,Xr E0
V2 32 F3 - vpmovqb Xme,Xr E0
V2 33 F3 - vpmovdw Xmh,Xr E0
V2 34 F3 - vpmovqw Xmq,Xr E0
V2 35 F3 - vpmovqd Xmh,Xr E0
V2 14 66 - vprorvd Xr,Xv,Xm E0b
V2 14 66 - vprorvq Xr,Xv,Xm E1b
V2 15 66 - vprolvd Xr,Xv,Xm E0b
V2 15 66 - vprolvq Xr,Xv,Xm E1b
V2 16 66 - vpermps Xr,Xv,Xm E0bV
V2 16 66 - vpermpd Xr,Xv,Xm E1bV
V2 19 66 - vbroadcastf32x2 Xr,Ym8 E0V
V2 19 66 - vbroadcastsd Xr,Ym8 E1V
V2 1A 66 m vbroadcastf32x4 Xr,Ym16 E0V
V2 1A 66 m vbroadcastf64x2 Xr,Ym16 E1V
V2 1F 66 - vpabsq Xr,Xm E1b
V2 26 66 - vptestmb Kr,Xv,Xm E0
V2 26 66 - vptestmw Kr,Xv,Xm E1
V2 26 F3 - vptestnmb Kr,Xv,Xm E0
V2 26 F3 - vptestnmw Kr,Xv,Xm E1
V2 27 66 - vptestmd Kr,Xv,Xm E0b
V2 27 66 - vptestmq Kr,Xv,Xm E1b
V2 27 F3 - vptestnmd Kr,Xv,Xm E0b
V2 27 F3 - vptestnmq Kr,Xv,Xm E1b
V2 28 F3 r vpmovm2b Xr,Ku E0
V2 28 F3 r vpmovm2w Xr,Ku E1
V2 29 F3 r vpmovb2m Kr,Xu E0
V2 29 F3 r vpmovw2m Kr,Xu E1
V2 38 F3 r vpmovm2d Xr,Ku E0
V2 38 F3 r vpmovm2q Xr,Ku E1
V2 39 F3 r vpmovd2m Kr,Xu E0
V2 39 F3 r vpmovq2m Kr,Xu E1
V2 2A F3 r vpbroadcastmb2q Xr,Ku E1
V2 3A F3 r vpbroadcastmw2d Xr,Ku E0
V2 29 66 - vpcmpeqq Kr,Xv,Xm E1b
V2 2C 66 - vscalefps Xr,Xv,Xm E0br
V2 2C 66 - vscalefpd Xr,Xv,Xm E1br
V2 2D 66 - vscalefss Yr,Yv,Ym4 E0r
V2 2D 66 - vscalefsd Yr,Yv,Ym8 E1r
V2 36 66 - vpermd Xr,Xv,Xm E0bV
V2 36 66 - vpermq Xr,Xv,Xm E1bV
V2 37 66 - vpcmpgtq Kr,Xv,Xm E1b
V2 39 66 - vpminsq Xr,Xv,Xm E1b
V2 3B 66 - vpminuq Xr,Xv,Xm E1b
V2 3D 66 - vpmaxsq Xr,Xv,Xm E1b
V2 3F 66 - vpmaxuq Xr,Xv,Xm E1b
V2 40 66 - vpmullq Xr,Xv,Xm E1b
V2 42 66 - vgetexpps Xr,Xm E0bs
V2 42 66 - vgetexppd Xr,Xm E1bs
V2 43 66 - vgetexpss Yr,Yv,Ym4 E0s
V2 43 66 - vgetexpsd Yr,Yv,Ym8 E1s
V2 44 66 - vplzcntd Xr,Xm E0b
V2 44 66 - vplzcntq Xr,Xm E1b
V2 46 66 - vpsravq Xr,Xv,Xm E1b
V2 4C 66 - vrcp14ps Xr,Xm E0b
V2 4C 66 - vrcp14pd Xr,Xm E1b
V2 4D 66 - vrcp14ss Yr,Yv,Ym4 E0
V2 4D 66 - vrcp14sd Yr,Yv,Ym8 E1
V2 4E 66 - vrsqrt14ps Xr,Xm E0b
V2 4E 66 - vrsqrt14pd Xr,Xm E1b
V2 4F 66 - vrsqrt14ss Yr,Yv,Ym4 E0
V2 4F 66 - vrsqrt14sd Yr,Yv,Ym8 E1
V2 50-53 66 - vpdpbusd,vpdpbusds,vpdpwssd,vpdpwssds Xr,Xv,Xm we0b
V2 50 F2 - vpdpbssd Xr,Xv,Xm w
V2 51 F2 - vpdpbssds Xr,Xv,Xm w
V2 50 F3 - vpdpbsud Xr,Xv,Xm w
V2 51 F3 - vpdpbsuds Xr,Xv,Xm w
V2 50 - - vpdpbuud Xr,Xv,Xm w
V2 51 - - vpdpbuuds Xr,Xv,Xm w
V2 52 F3 - vdpbf16ps Xr,Xv,Xm E0b
V2 72 F3 - vcvtneps2bf16 Xrh,Xm we0b
V2 72 F2 - vcvtne2ps2bf16 Xr,Xv,Xm E0b
V2 54 66 - vpopcntb Xr,Xm E0
V2 54 66 - vpopcntw Xr,Xm E1
V2 55 66 - vpopcntd Xr,Xm E0b
V2 55 66 - vpopcntq Xr,Xm E1b
V2 59 66 - vbroadcasti32x2 Xr,Ym8 E0
V2 59 66 - vpbroadcastq Xr,Ym8 E1
V2 5A 66 m vbroadcasti32x4 Xr,Ym16 E0V
V2 5A 66 m vbroadcasti64x2 Xr,Ym16 E1V
V2 62 66 - vpexpandb Xr,Xm E0
V2 62 66 - vpexpandw Xr,Xm E1
V2 63 66 - vpcompressb Xm,Xr E0
V2 63 66 - vpcompressw Xm,Xr E1
V2 64 66 - vpblendmd Xr,Xv,Xm E0b
V2 64 66 - vpblendmq Xr,Xv,Xm E1b
V2 65 66 - vblendmps Xr,Xv,Xm E0b
V2 65 66 - vblendmpd Xr,Xv,Xm E1b
V2 66 66 - vpblendmb Xr,Xv,Xm E0
V2 66 66 - vpblendmw Xr,Xv,Xm E1
V2 68 F2 - vp2intersectd Kr,Xv,Xm E0b
V2 68 F2 - vp2intersectq Kr,Xv,Xm E1b
V2 70 66 - vpshldvw Xr,Xv,Xm E1
V2 71 66 - vpshldvd Xr,Xv,Xm E0b
V2 71 66 - vpshldvq Xr,Xv,Xm E1b
V2 72 66 - vpshrdvw Xr,Xv,Xm E1
V2 73 66 - vpshrdvd Xr,Xv,Xm E0b
V2 73 66 - vpshrdvq Xr,Xv,Xm E1b
V2 75 66 - vpermi2b Xr,Xv,Xm E0
V2 75 66 - vpermi2w Xr,Xv,Xm E1
V2 76 66 - vpermi2d Xr,Xv,Xm E0b
V2 76 66 - vpermi2q Xr,Xv,Xm E1b
V2 77 66 - vpermi2ps Xr,Xv,Xm E0b
V2 77 66 - vpermi2pd Xr,Xv,Xm E1b
V2 7A 66 r vpbroadcastb Xr,Rd E0
V2 7B 66 r vpbroadcastw Xr,Rd E0
V2 7C 66 r vpbroadcastd Xr,Rd E0
V2 7C 66 r vpbroadcastq Xr,Rq E16
V2 7D 66 - vpermt2b Xr,Xv,Xm E0
V2 7D 66 - vpermt2w Xr,Xv,Xm E1
V2 7E 66 - vpermt2d Xr,Xv,Xm E0b
V2 7E 66 - vpermt2q Xr,Xv,Xm E1b
V2 7F 66 - vpermt2ps Xr,Xv,Xm E0b
V2 7F 66 - vpermt2pd Xr,Xv,Xm E1b
V2 83 66 - vpmultishiftqb Xr,Xv,Xm E1b
V2 88 66 - vexpandps Xr,Xm E0
V2 88 66 - vexpandpd Xr,Xm E1
V2 89 66 - vpexpandd Xr,Xm E0
V2 89 66 - vpexpandq Xr,Xm E1
V2 8A 66 - vcompressps Xm,Xr E0
V2 8A 66 - vcompresspd Xm,Xr E1
V2 8B 66 - vpcompressd Xm,Xr E0
V2 8B 66 - vpcompressq Xm,Xr E1
V2 8D 66 - vpermb Xr,Xv,Xm E0
V2 8D 66 - vpermw Xr,Xv,Xm E1
V2 8F 66 - vpshufbitqmb Kr,Xv,Xm E0
V2 B4 66 - vpmadd52luq Xr,Xv,Xm We1b
V2 B5 66 - vpmadd52huq Xr,Xv,Xm We1b
V2 C4 66 - vpconflictd Xr,Xm E0b
V2 C4 66 - vpconflictq Xr,Xm E1b
V2 CF 66 - vgf2p8mulb Xr,Xv,Xm we0
V2 E0-EF 66 m cmpoxadd,cmpnoxadd,cmpbxadd,cmpnbxadd,cmpzxadd,cmpnzxadd,cmpbexadd,cmpnbexadd,cmpsxadd,cmpnsxadd,cmppxadd,cmpnpxadd,cmplxadd,cmpnlxadd,cmplexadd,cmpnlexadd My,Gy,Hy l6
V2 B0 F3 m vcvtneebf162ps Xr,Xm w
V2 B0 F2 m vcvtneobf162ps Xr,Xm w
V2 B0 66 m vcvtneeph2ps Xr,Xm w
V2 B0 - m vcvtneoph2ps Xr,Xm w
V2 B1 66 m vbcstnesh2ps Xr,Ym2 w
V2 B1 F3 m vbcstnebf162ps Xr,Ym2 w
V3 03 66 - valignd Xr,Xv,Xm,Ib E0b
V3 03 66 - valignq Xr,Xv,Xm,Ib E1b
V3 08 66 - vrndscaleps Xr,Xm,Ib E0bs
V3 09 66 - vrndscalepd Xr,Xm,Ib E1bs
V3 0A 66 - vrndscaless Yr,Yv,Ym4,Ib E0s
V3 0B 66 - vrndscalesd Yr,Yv,Ym8,Ib E1s
V3 18 66 - vinsertf32x4 Xr,Xv,Ym16,Ib E0V
V3 18 66 - vinsertf64x2 Xr,Xv,Ym16,Ib E1V
V3 19 66 - vextractf32x4 Ym16,Xr,Ib E0V
V3 19 66 - vextractf64x2 Ym16,Xr,Ib E1V
V3 1E 66 - vpcmpud Kr,Xv,Xm,Ib E0b
V3 1E 66 - vpcmpuq Kr,Xv,Xm,Ib E1b
V3 1F 66 - vpcmpd Kr,Xv,Xm,Ib E0b
V3 1F 66 - vpcmpq Kr,Xv,Xm,Ib E1b
V3 3E 66 - vpcmpub Kr,Xv,Xm,Ib E0
V3 3E 66 - vpcmpuw Kr,Xv,Xm,Ib E1
V3 3F 66 - vpcmpb Kr,Xv,Xm,Ib E0
V3 3F 66 - vpcmpw Kr,Xv,Xm,Ib E1
V3 23 66 - vshuff32x4 Xr,Xv,Xm,Ib E0bV
V3 23 66 - vshuff64x2 Xr,Xv,Xm,Ib E1bV
V3 43 66 - vshufi32x4 Xr,Xv,Xm,Ib E0bV
V3 43 66 - vshufi64x2 Xr,Xv,Xm,Ib E1bV
V3 25 66 - vpternlogd Xr,Xv,Xm,Ib E0b
V3 25 66 - vpternlogq Xr,Xv,Xm,Ib E1b
V3 26 66 - vgetmantps Xr,Xm,Ib E0bs
V3 26 66 - vgetmantpd Xr,Xm,Ib E1bs
V3 27 66 - vgetmantss Yr,Yv,Ym4,Ib E0s
V3 27 66 - vgetmantsd Yr,Yv,Ym8,Ib E1s
V3 38 66 - vinserti32x4 Xr,Xv,Ym16,Ib E0V
V3 38 66 - vinserti64x2 Xr,Xv,Ym16,Ib E1V
V3 39 66 - vextracti32x4 Ym16,Xr,Ib E0V
V3 39 66 - vextracti64x2 Ym16,Xr,Ib E1V
V3 42 66 - vdbpsadbw Xr,Xv,Xm,Ib E0
V3 50 66 - vrangeps Xr,Xv,Xm,Ib E0bs
V3 50 66 - vrangepd Xr,Xv,Xm,Ib E1bs
V3 51 66 - vrangess Yr,Yv,Ym4,Ib E0s
V3 51 66 - vrangesd Yr,Yv,Ym8,Ib E1s
V3 54 66 - vfixupimmps Xr,Xv,Xm,Ib E0bs
V3 54 66 - vfixupimmpd Xr,Xv,Xm,Ib E1bs
V3 55 66 - vfixupimmss Yr,Yv,Ym4,Ib E0s
V3 55 66 - vfixupimmsd Yr,Yv,Ym8,Ib E1s
V3 56 66 - vreduceps Xr,Xm,Ib E0bs
V3 56 66 - vreducepd Xr,Xm,Ib E1bs
V3 57 66 - vreducess Yr,Yv,Ym4,Ib E0s
V3 57 66 - vreducesd Yr,Yv,Ym8,Ib E1s
V3 66 66 - vfpclassps Kr,Xm,Ib E0b
V3 66 66 - vfpclasspd Kr,Xm,Ib E1b
V3 67 66 - vfpclassss Kr,Ym4,Ib E0
V3 67 66 - vfpclasssd Kr,Ym8,Ib E1
V3 70 66 - vpshldw Xr,Xv,Xm,Ib E1
V3 71 66 - vpshldd Xr,Xv,Xm,Ib E0b
V3 71 66 - vpshldq Xr,Xv,Xm,Ib E1b
V3 72 66 - vpshrdw Xr,Xv,Xm,Ib E1
V3 73 66 - vpshrdd Xr,Xv,Xm,Ib E0b
V3 73 66 - vpshrdq Xr,Xv,Xm,Ib E1b
V3 CE 66 - vgf2p8affineqb Xr,Xv,Xm,Ib We1b
V3 CF 66 - vgf2p8affineinvqb Xr,Xv,Xm,Ib We1b
V3 5C-5F 66 - vfmaddsubps,vfmaddsubpd,vfmsubaddps,vfmsubaddpd Xr,Xv,Xm,Xi w
V3 5C-5F 66 - vfmaddsubps,vfmaddsubpd,vfmsubaddps,vfmsubaddpd Xr,Xv,Xi,Xm W
V3 68-69 66 - vfmaddps,vfmaddpd Xr,Xv,Xm,Xi w
V3 68-69 66 - vfmaddps,vfmaddpd Xr,Xv,Xi,Xm W
V3 6C-6D 66 - vfmsubps,vfmsubpd Xr,Xv,Xm,Xi w
V3 6C-6D 66 - vfmsubps,vfmsubpd Xr,Xv,Xi,Xm W
V3 78-79 66 - vfnmaddps,vfnmaddpd Xr,Xv,Xm,Xi w
V3 78-79 66 - vfnmaddps,vfnmaddpd Xr,Xv,Xi,Xm W
V3 7C-7D 66 - vfnmsubps,vfnmsubpd Xr,Xv,Xm,Xi w
V3 7C-7D 66 - vfnmsubps,vfnmsubpd Xr,Xv,Xi,Xm W
V3 6A 66 - vfmaddss Yr,Yv,Ym4,Yi w
V3 6A 66 - vfmaddss Yr,Yv,Yi,Ym4 W
V3 6B 66 - vfmaddsd Yr,Yv,Ym8,Yi w
V3 6B 66 - vfmaddsd Yr,Yv,Yi,Ym8 W
V3 6E 66 - vfmsubss Yr,Yv,Ym4,Yi w
V3 6E 66 - vfmsubss Yr,Yv,Yi,Ym4 W
V3 6F 66 - vfmsubsd Yr,Yv,Ym8,Yi w
V3 6F 66 - vfmsubsd Yr,Yv,Yi,Ym8 W
V3 7A 66 - vfnmaddss Yr,Yv,Ym4,Yi w
V3 7A 66 - vfnmaddss Yr,Yv,Yi,Ym4 W
V3 7B 66 - vfnmaddsd Yr,Yv,Ym8,Yi w
V3 7B 66 - vfnmaddsd Yr,Yv,Yi,Ym8 W
V3 7E 66 - vfnmsubss Yr,Yv,Ym4,Yi w
V3 7E 66 - vfnmsubss Yr,Yv,Yi,Ym4 W
V3 7F 66 - vfnmsubsd Yr,Yv,Ym8,Yi w
V3 7F 66 - vfnmsubsd Yr,Yv,Yi,Ym8 W
V2 90 66 m vpgatherdd Xr,Xsf4,Xv w
V2 90 66 m vpgatherdq Xr,Xsh8,Xv W
V2 91 66 m vpgatherqd Xrh,Xsf4,Xvh w
V2 91 66 m vpgatherqq Xr,Xsf8,Xv W
V2 92 66 m vgatherdps Xr,Xsf4,Xv w
V2 92 66 m vgatherdpd Xr,Xsh8,Xv W
V2 93 66 m vgatherqps Xrh,Xsf4,Xvh w
V2 93 66 m vgatherqpd Xr,Xsf8,Xv W
V2 90 66 m vpgatherdd Xr,Xsf4 E0
V2 90 66 m vpgatherdq Xr,Xsh8 E1
V2 91 66 m vpgatherqd Xrh,Xsf4 E0
V2 91 66 m vpgatherqq Xr,Xsf8 E1
V2 92 66 m vgatherdps Xr,Xsf4 E0
V2 92 66 m vgatherdpd Xr,Xsh8 E1
V2 93 66 m vgatherqps Xrh,Xsf4 E0
V2 93 66 m vgatherqpd Xr,Xsf8 E1
V2 A0 66 m vpscatterdd Xsf4,Xr E0
V2 A0 66 m vpscatterdq Xsh8,Xr E1
V2 A1 66 m vpscatterqd Xsf4,Xrh E0
V2 A1 66 m vpscatterqq Xsf8,Xr E1
V2 A2 66 m vscatterdps Xsf4,Xr E0
V2 A2 66 m vscatterdpd Xsh8,Xr E1
V2 A3 66 m vscatterqps Xsf4,Xrh E0
V2 A3 66 m vscatterqpd Xsf8,Xr E1
V2 1B 66 m vbroadcastf32x8 Xr,Xmh E05
V2 1B 66 m vbroadcastf64x4 Xr,Xmh E15
V2 5B 66 m vbroadcasti32x8 Xr,Xmh E05
V2 5B 66 m vbroadcasti64x4 Xr,Xmh E15
V3 1A 66 - vinsertf32x8 Xr,Xv,Xmh,Ib E05
V3 1A 66 - vinsertf64x4 Xr,Xv,Xmh,Ib E15
V3 1B 66 - vextractf32x8 Xmh,Xr,Ib E05
V3 1B 66 - vextractf64x4 Xmh,Xr,Ib E15
V3 3A 66 - vinserti32x8 Xr,Xv,Xmh,Ib E05
V3 3A 66 - vinserti64x4 Xr,Xv,Xmh,Ib E15
V3 3B 66 - vextracti32x8 Xmh,Xr,Ib E05
V3 3B 66 - vextracti64x4 Xmh,Xr,Ib E15
V1 12 F2 - vmovddup Xr,Xmd e1
V2 49 - =C0 tilerelease - lw6
V2 49 - m/0 ldtilecfg Tm lw6
V2 49 66 m/0 sttilecfg Tm lw6
V2 49 F2 =C0 tilezero Tr lw6
V2 49 F2 =C8 tilezero Tr lw6
V2 49 F2 =D0 tilezero Tr lw6
V2 49 F2 =D8 tilezero Tr lw6
V2 49 F2 =E0 tilezero Tr lw6
V2 49 F2 =E8 tilezero Tr lw6
V2 49 F2 =F0 tilezero Tr lw6
V2 49 F2 =F8 tilezero Tr lw6
V2 4B F2 m tileloadd Tr,Ts lw6
V2 4B 66 m tileloaddt1 Tr,Ts lw6
V2 4B F3 m tilestored Ts,Tr lw6
V2 5C F3 r tdpbf16ps Tr,Tu,Tv lw6
V2 5C F2 r tdpfp16ps Tr,Tu,Tv lw6
V2 5E F2 r tdpbssd Tr,Tu,Tv lw6
V2 5E F3 r tdpbsud Tr,Tu,Tv lw6
V2 5E 66 r tdpbusd Tr,Tu,Tv lw6
V2 5E - r tdpbuud Tr,Tu,Tv lw6
V2 9A F2 m v4fmaddps Xr,Xv,Ym16 E05
V2 9B F2 m v4fmaddss Yr,Yv,Ym16 E0
V2 AA F2 m v4fnmaddps Xr,Xv,Ym16 E05
V2 AB F2 m v4fnmaddss Yr,Yv,Ym16 E0
V2 52 F2 m vp4dpwssd Xr,Xv,Ym16 E05
V2 53 F2 m vp4dpwssds Xr,Xv,Ym16 E05
E5 10 F3 r vmovsh Yr,Yv,Yu E0
E5 10 F3 m vmovsh Yr,Ym2 E0
E5 11 F3 r vmovsh Yu,Yv,Yr E0
E5 11 F3 m vmovsh Ym2,Yr E0
E5 1D - - vcvtss2sh Yr,Yv,Ym4 E0r
E5 1D 66 - vcvtps2phx Xrh,Xm E0br
E5 2A F3 - vcvtsi2sh Yr,Yv,Ey Er
E5 2C F3 - vcvttsh2si Gy,Ym2 Es
E5 2D F3 - vcvtsh2si Gy,Ym2 Er
E5 2E - - vucomish Yr,Ym2 E0s
E5 2F - - vcomish Yr,Ym2 E0s
E5 51 - - vsqrtph Xr,Xm E0brh
E5 51 F3 - vsqrtsh Yr,Yv,Ym2 E0r
E5 58-59 - - vaddph,vmulph Xr,Xv,Xm E0brh
E5 58-59 F3 - vaddsh,vmulsh Yr,Yv,Ym2 E0r
E5 5C - - vsubph Xr,Xv,Xm E0brh
E5 5C F3 - vsubsh Yr,Yv,Ym2 E0r
E5 5E - - vdivph Xr,Xv,Xm E0brh
E5 5E F3 - vdivsh Yr,Yv,Ym2 E0r
E5 5D - - vminph Xr,Xv,Xm E0bsh
E5 5D F3 - vminsh Yr,Yv,Ym2 E0s
E5 5F - - vmaxph Xr,Xv,Xm E0bsh
E5 5F F3 - vmaxsh Yr,Yv,Ym2 E0s
E5 5A - - vcvtph2pd Xr,Xmq E0bsh
E5 5A 66 - vcvtpd2ph Xrq,Xm E1br
E5 5A F3 - vcvtsh2sd Yr,Yv,Ym2 E0s
E5 5A F2 - vcvtsd2sh Yr,Yv,Ym8 E1r
E5 5B - - vcvtdq2ph Xrh,Xm E0br
E5 5B - - vcvtqq2ph Xrq,Xm E1br
E5 5B 66 - vcvtph2dq Xr,Xmh E0brh
E5 5B F3 - vcvttph2dq Xr,Xmh E0bsh
E5 6E 66 - vmovw Yr,Ew lE0
E5 7E 66 - vmovw Ew,Yr lE0
E5 78 - - vcvttph2udq Xr,Xmh E0bsh
E5 78 66 - vcvttph2uqq Xr,Xmq E0bsh
E5 78 F3 - vcvttsh2usi Gy,Ym2 Es
E5 79 - - vcvtph2udq Xr,Xmh E0brh
E5 79 66 - vcvtph2uqq Xr,Xmq E0brh
E5 79 F3 - vcvtsh2usi Gy,Ym2 Er
E5 7A 66 - vcvttph2qq Xr,Xmq E0bsh
E5 7A F2 - vcvtudq2ph Xrh,Xm E0br
E5 7A F2 - vcvtuqq2ph Xrq,Xm E1br
E5 7B 66 - vcvtph2qq Xr,Xmq E0brh
E5 7B F3 - vcvtusi2sh Yr,Yv,Ey Er
E5 7C - - vcvttph2uw Xr,Xm E0bsh
E5 7C 66 - vcvttph2w Xr,Xm E0bsh
E5 7D - - vcvtph2uw Xr,Xm E0brh
E5 7D 66 - vcvtph2w Xr,Xm E0brh
E5 7D F2 - vcvtuw2ph Xr,Xm E0brh
E5 7D F3 - vcvtw2ph Xr,Xm E0brh
V3 C2 - - vcmpph Kr,Xv,Xm,Ib E0bsh
V3 C2 F3 - vcmpsh Kr,Yv,Ym2,Ib E0s
V3 08 - - vrndscaleph Xr,Xm,Ib E0bsh
V3 0A - - vrndscalesh Yr,Yv,Ym2,Ib E0s
V3 26 - - vgetmantph Xr,Xm,Ib E0bsh
V3 27 - - vgetmantsh Yr,Yv,Ym2,Ib E0s
V3 56 - - vreduceph Xr,Xm,Ib E0bsh
V3 57 - - vreducesh Yr,Yv,Ym2,Ib E0s
V3 66 - - vfpclassph Kr,Xm,Ib E0bh
V3 67 - - vfpclasssh Kr,Ym2,Ib E0
E6 13 66 - vcvtph2psx Xr,Xmh E0bsh
E6 13 - - vcvtsh2ss Yr,Yv,Ym2 E0s
E6 2C 66 - vscalefph Xr,Xv,Xm E0brh
E6 2D 66 - vscalefsh Yr,Yv,Ym2 E0r
E6 42 66 - vgetexpph Xr,Xm E0bsh
E6 43 66 - vgetexpsh Yr,Yv,Ym2 E0s
E6 4C 66 - vrcpph Xr,Xm E0bh
E6 4D 66 - vrcpsh Yr,Yv,Ym2 E0
E6 4E 66 - vrsqrtph Xr,Xm E0bh
E6 4F 66 - vrsqrtsh Yr,Yv,Ym2 E0
E6 96-98 66 - vfmaddsub132ph,vfmsubadd132ph,vfmadd132ph Xr,Xv,Xm E0brh
E6 99 66 - vfmadd132sh Yr,Yv,Ym2 E0r
E6 9A 66 - vfmsub132ph Xr,Xv,Xm E0brh
E6 9B 66 - vfmsub132sh Yr,Yv,Ym2 E0r
E6 9C 66 - vfnmadd132ph Xr,Xv,Xm E0brh
E6 9D 66 - vfnmadd132sh Yr,Yv,Ym2 E0r
E6 9E 66 - vfnmsub132ph Xr,Xv,Xm E0brh
E6 9F 66 - vfnmsub132sh Yr,Yv,Ym2 E0r
E6 A6-A8 66 - vfmaddsub213ph,vfmsubadd213ph,vfmadd213ph Xr,Xv,Xm E0brh
E6 A9 66 - vfmadd213sh Yr,Yv,Ym2 E0r
E6 AA 66 - vfmsub213ph Xr,Xv,Xm E0brh
E6 AB 66 - vfmsub213sh Yr,Yv,Ym2 E0r
E6 AC 66 - vfnmadd213ph Xr,Xv,Xm E0brh
E6 AD 66 - vfnmadd213sh Yr,Yv,Ym2 E0r
E6 AE 66 - vfnmsub213ph Xr,Xv,Xm E0brh
E6 AF 66 - vfnmsub213sh Yr,Yv,Ym2 E0r
E6 B6-B8 66 - vfmaddsub231ph,vfmsubadd231ph,vfmadd231ph Xr,Xv,Xm E0brh
E6 B9 66 - vfmadd231sh Yr,Yv,Ym2 E0r
E6 BA 66 - vfmsub231ph Xr,Xv,Xm E0brh
E6 BB 66 - vfmsub231sh Yr,Yv,Ym2 E0r
E6 BC 66 - vfnmadd231ph Xr,Xv,Xm E0brh
E6 BD 66 - vfnmadd231sh Yr,Yv,Ym2 E0r
E6 BE 66 - vfnmsub231ph Xr,Xv,Xm E0brh
E6 BF 66 - vfnmsub231sh Yr,Yv,Ym2 E0r
E6 56 F2 - vfcmaddcph Xr,Xv,Xm E0brx
E6 56 F3 - vfmaddcph Xr,Xv,Xm E0brx
E6 57 F2 - vfcmaddcsh Yr,Yv,Ym4 E0rx
E6 57 F3 - vfmaddcsh Yr,Yv,Ym4 E0rx
E6 D6 F2 - vfcmulcph Xr,Xv,Xm E0brx
E6 D6 F3 - vfmulcph Xr,Xv,Xm E0brx
E6 D7 F2 - vfcmulcsh Yr,Yv,Ym4 E0rx
E6 D7 F3 - vfmulcsh Yr,Yv,Ym4 E0rx
X8 A2 - - vpcmov Xr,Xv,Xm,Xi w
X8 A2 - - vpcmov Xr,Xv,Xi,Xm W
X8 A3 - - vpperm Yr,Yv,Ym16,Xi wl
X8 A3 - - vpperm Yr,Yv,Xi,Ym16 Wl
X8 85-87 - - vpmacssww,vpmacsswd,vpmacssdql Yr,Yv,Ym16,Xi wl
X8 8E-8F - - vpmacssdd,vpmacssdqh Yr,Yv,Ym16,Xi wl
X8 95-97 - - vpmacsww,vpmacswd,vpmacsdql Yr,Yv,Ym16,Xi wl
X8 9E-9F - - vpmacsdd,vpmacsdqh Yr,Yv,Ym16,Xi wl
X8 A6 - - vpmadcsswd Yr,Yv,Ym16,Xi wl
X8 B6 - - vpmadcswd Yr,Yv,Ym16,Xi wl
X8 C0-C3 - - vprotb,vprotw,vprotd,vprotq Yr,Ym16,Ib wl
X8 CC-CF - - vpcomb,vpcomw,vpcomd,vpcomq Yr,Yv,Ym16,Ib wl
X8 EC-EF - - vpcomub,vpcomuw,vpcomud,vpcomuq Yr,Yv,Ym16,Ib wl
X9 01 - /1 blcfill Hy,Ey l
X9 01 - /2 blsfill Hy,Ey l
X9 01 - /3 blcs Hy,Ey l
X9 01 - /4 tzmsk Hy,Ey l
X9 01 - /5 blcic Hy,Ey l
X9 01 - /6 blsic Hy,Ey l
X9 01 - /7 t1mskc Hy,Ey l
X9 02 - /1 blcmsk Hy,Ey l
X9 02 - /6 blci Hy,Ey l
X9 12 - r/0 llwpcb Ry l
X9 12 - r/1 slwpcb Ry l
X9 80-81 - - vfrczps,vfrczpd Xr,Xm w
X9 82 - - vfrczss Yr,Ym4 wl
X9 83 - - vfrczsd Yr,Ym8 wl
X9 90-93 - - vprotb,vprotw,vprotd,vprotq Yr,Ym16,Yv wl
X9 90-93 - - vprotb,vprotw,vprotd,vprotq Yr,Yv,Ym16 Wl
X9 94-97 - - vpshlb,vpshlw,vpshld,vpshlq Yr,Ym16,Yv wl
X9 94-97 - - vpshlb,vpshlw,vpshld,vpshlq Yr,Yv,Ym16 Wl
X9 98-9B - - vpshab,vpshaw,vpshad,vpshaq Yr,Ym16,Yv wl
X9 98-9B - - vpshab,vpshaw,vpshad,vpshaq Yr,Yv,Ym16 Wl
X9 C1-C3 - - vphaddbw,vphaddbd,vphaddbq Yr,Ym16 wl
X9 C6-C7 - - vphaddwd,vphaddwq Yr,Ym16 wl
X9 CB - - vphadddq Yr,Ym16 wl
X9 D1-D3 - - vphaddubw,vphaddubd,vphaddubq Yr,Ym16 wl
X9 D6-D7 - - vphadduwd,vphadduwq Yr,Ym16 wl
X9 DB - - vphaddudq Yr,Ym16 wl
X9 E1-E3 - - vphsubbw,vphsubwd,vphsubdq Yr,Ym16 wl
XA 10 - - bextr Gy,Ey,Id l
XA 12 - /0 lwpins Hy,Ed,Id l
XA 12 - /1 lwpval Hy,Ed,Id l
)";

// The tables after parsing. Both arrays use the same cell number, map * 256 + opcode byte, so each
// map owns 256 neighbouring cells and a lookup needs no search: opcode AF of map 0F is cell kMap0F
// * 256 + 175. Index() fills it once and then hands it out only as const.
struct TIndex {
  // The forms of one opcode, in the order in which they were read. An empty list means that the
  // tables have no form for that opcode. The cell of 0F 10, for example, holds four forms, one
  // each for no prefix, 66, F3 and F2.
  std::array<std::vector<TOpRow>, kMapCount * 256> Rows;
  // Starts as false in all cells and is only ever set to true, so one form that needs the ModRM
  // byte decides for the whole opcode. 0F 37 is such a mixed cell: getsec has no operands, wrshr
  // has Ed, and the cell says true.
  std::array<bool, kMapCount * 256> ModRM{};
};

// Cuts S at each Sep and returns the pieces as views into S, without copying, so the text behind S
// must outlive them. The result holds at least one piece, even for an empty S, which is why the
// callers may read element 0 or compute size() - 1 without a check.
std::vector<std::string_view> Split(std::string_view S, char Sep) {
  std::vector<std::string_view> out;
  std::size_t from = 0;
  // Leaves only through the break, once no separator is left. For "0-7" the first pass finds the
  // dash at 1 and stores "0", the second starts at 2, finds none and stores "7".
  while (true) {
    const std::size_t to = S.find(Sep, from);
    // substr takes a length and not an end position, hence to - from. In "rol,ror" the first piece
    // is 3 - 0 = 3 characters long; the last has no separator behind it, and npos as its length
    // takes the rest.
    out.push_back(S.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from));
    // The test stands after the push so that the last piece is kept too. A separator at the very
    // end therefore yields a final empty piece.
    if (to == std::string_view::npos) break;
    // Steps over the separator itself. Two separators in a row give an empty piece, and from may
    // become S.size(), which substr still accepts and answers with an empty view.
    from = to + 1;
  }
  return out;
}

// Reads hex digits of either case, the most significant first; an empty text gives 0. Nothing is
// checked, so the tables must hold only hex digits in the places that come here.
int Hex(std::string_view S) {
  int v = 0;
  // In ASCII the digits lie before the letters, so one comparison separates them, and | 0x20 turns
  // a capital into its small letter. "8F" gives 8, then 8 * 16 + ('f' - 'a' + 10) = 128 + 15 =
  // 143.
  for (char c : S) v = v * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  return v;
}

// Translates the first column of a row. The names are compared as whole texts and not as numbers:
// "38" and "3A" are the names of maps here, although the same characters in the second column
// would be an opcode.
TMap MapOf(std::string_view M) {
  if (M == "1") return kMapOne;
  // The map is taken from each row by itself, so a row may stand anywhere in the text. The 0F A6
  // and 0F A7 rows lie between the 3D rows of the table and still end up in this map.
  if (M == "F") return kMap0F;
  if (M == "38") return kMap0F38;
  if (M == "3A") return kMap0F3A;
  // The x87 rows keep their full opcode byte, so this map uses only the cells D8 to DF; what tells
  // the instructions of one such byte apart is the selection by ModRM.
  if (M == "FP") return kMapX87;
  // The opcode column of these rows is the suffix byte of the 3DNow! instruction, which follows
  // the operands in the code, and not the byte after 0F.
  if (M == "3D") return kMap3DNow;
  if (M == "V1") return kMapVex1;
  if (M == "V2") return kMapVex2;
  if (M == "V3") return kMapVex3;
  if (M == "X8") return kMapXop8;
  if (M == "X9") return kMapXop9;
  // The half-precision rows that the EVEX maps 5 and 6 hold go to cells of their own, while EVEX
  // forms of the older maps share the cells of V1 to V3 and are told apart by their flags.
  if (M == "E5") return kMapEvex5;
  if (M == "E6") return kMapEvex6;
  // Meant for "XA", but reached by each name that is not listed above. A new map therefore needs
  // its own line here, or its rows would be filed silently among those of XOP map A.
  return kMapXopA;
}

// Turns the letters of the last column into one set of bits. The letters are joined by OR, so
// their order and a repeated letter make no difference. Capitals and small letters are different
// flags: L is lockable, l asks for VEX.L 0.
uint64_t FlagsOf(std::string_view F) {
  uint64_t f = 0;
  // Each character stands alone, digits included. The column "E15" is E, 1 and 5, that is
  // kEvexOnly, kEvexW1 and kL512, and not the number fifteen.
  for (char c : F) {
    switch (c) {
      case 'd': f |= kDefault64; break;
      case 'f': f |= kForce64; break;
      case 'L': f |= kLockable; break;
      case 'R': f |= kRep; break;
      case 'B': f |= kBnd; break;
      case 'S': f |= kShort; break;
      case 'N': f |= kNear; break;
      case 'F': f |= kFar; break;
      case 'H': f |= kHint; break;
      case 'k': f |= kNoSizeKw; break;
      // The counterpart is the capital V below. vzeroupper and vzeroall share opcode 77 of map V1,
      // have no operands and no selection, and differ only by these two flags.
      case 'l': f |= kVexL0; break;
      case 'V': f |= kVexL1; break;
      case 'a': f |= kAddrSize; break;
      case 'c': f |= kCyrix; break;
      case 'C': f |= kNotCyrix; break;
      case 'o': f |= kOldName; break;
      case 'O': f |= kNotOld; break;
      // Rows of one opcode can be split by mode through this flag and the next: opcode 63 has arpl
      // with i and movsxd with 6, and both forms lie in the same cell.
      case 'i': f |= kInvalid64; break;
      case '6': f |= kOnly64; break;
      // w and W are bits apart from 0 and 1, because a VEX and an EVEX form can share a row and
      // yet differ in what they ask of W. "e0" on vmovups sets a W condition only for EVEX, while
      // "we0b" on vpermilps sets one for each of the two encodings.
      case 'w': f |= kW0; break;
      case 'W': f |= kW1; break;
      case 'v': f |= kNoVvvv; break;
      // With e one row serves both encodings. Where the name or the operands differ, the table has
      // separate rows: vpand has no e, and vpandd and vpandq stand beside it with E in the same
      // cell.
      case 'e': f |= kEvex; break;
      case 'E': f |= kEvexOnly; break;
      case 'b': f |= kBcst; break;
      case 'r': f |= kRound; break;
      case 's': f |= kSae; break;
      case '0': f |= kEvexW0; break;
      case '1': f |= kEvexW1; break;
      case 'p': f |= kRepWord; break;
      case '5': f |= kL512; break;
      case 'h': f |= kElem2; break;
      case 'x': f |= kOwnDest; break;
      // A letter without a case is passed over without an error, so a slip in the last column
      // shows up only as a missing flag.
      default: break;
    }
  }
  return f;
}

// Operand kinds that read the ModRM byte.
bool UsesModRM(std::string_view Op) {
  // A leading = marks a fixed operand such as =al or =1, which is not encoded in ModRM. Pz and Pb
  // are the operands of push 68 and 6A; they are sorted out here because the P in the list below
  // stands for register kinds such as Pq, which do come from ModRM.
  if (Op.empty() || Op[0] == '=' || Op == "Pz" || Op == "Pb") return false;
  // The vector and mask kinds: all but the one named by VEX.vvvv.
  if (Op[0] == 'X' || Op[0] == 'Y' || Op[0] == 'K' || (Op[0] == 'T' && Op != "Tz"))
    return Op.size() > 1 && Op[1] != 'v' && Op[1] != 'i';
  // This kind names a general register through VEX.vvvv. A form such as blsr Hy,Ey still needs the
  // ModRM byte, but on account of its Ey.
  if (Op == "Hy") return false;
  // The first letter decides for the other kinds, and its case counts: Ev is found, but eAX is
  // not, nor is rAX, although R is in the list. Immediates (I), jump distances (J), direct
  // addresses (A, O) and registers in the opcode byte (Z) are absent, and so is T, which makes Tz
  // answer false here.
  return std::string_view("EGMRSCDPQNVWUBF").find(Op[0]) != std::string_view::npos;
}

// Files one finished form in its cell and works out whether it needs the ModRM byte. Row comes by
// value, so it can be completed here and then moved into the list. Op has to lie within 0 to 255,
// or the form would land in the cells of a neighbouring map.
void AddRow(TIndex& X, TMap Map, int Op, TOpRow Row) {
  // One operand read from ModRM is enough: add Eb,Gb needs the byte, while add =al,Ib in the same
  // row of the table does not.
  for (std::string_view o : Row.Operands)
    if (UsesModRM(o)) Row.ModRM = true;
  // Operands alone would miss forms like vmcall, which has none but is recognised by its ModRM
  // byte C1. A selection field of 0 or more counts as set, so /0 and the memory form, stored as
  // Mod 0, count as well. In the x87 map a ModRM byte follows each opcode, whatever the row says.
  if (Row.Select.Reg >= 0 || Row.Select.Mod >= 0 || Row.Select.Exact >= 0 || Map == kMapX87) Row.ModRM = true;
  // The same formula as in OpRows and OpNeedsModRM; the three must change together.
  const std::size_t k = static_cast<std::size_t>(Map) * 256 + static_cast<std::size_t>(Op);
  // Sets the mark but never clears it, so a later form without ModRM cannot undo what an earlier
  // one in the same cell has set.
  if (Row.ModRM) X.ModRM[k] = true;
  // Has to come last, since the move may leave Row empty. Appending keeps the order of the tables,
  // on which the precedence of the forms in a cell rests.
  X.Rows[k].push_back(std::move(Row));
}

// The MMX form of an operand kind of an MX row, or its SSE form.
std::string_view MxForm(std::string_view Op, bool Sse) {
  // P stands for the register in the reg field: an MMX register without a prefix, an XMM register
  // with 66. So "pxor P,Q" is read once as Pq,Qq and once as Vx,Wx.
  if (Op == "P") return Sse ? "Vx" : "Pq";
  if (Op == "Q") return Sse ? "Wx" : "Qq";
  // Differs from Q only in the MMX form. It belongs to punpcklbw, punpcklwd and punpckldq, which
  // read only 32 bits from memory there, whereas the SSE form takes the same Wx as the other rows.
  if (Op == "Qd") return Sse ? "Wx" : "Qd";
  // N is the register-only operand of the shifts by an immediate: "psrlw N,Ib" becomes Nq,Ib and
  // Ux,Ib.
  if (Op == "N") return Sse ? "Ux" : "Nq";
  // Kinds that are the same in both forms, such as the Ib of palignr, pass through unchanged.
  return Op;
}

// Parses one table and adds its forms to X. A row is expanded along three lines: over its range of
// opcodes, over its range of selections and, for MX, over two prefixes. It may be called for
// several tables in turn; forms that are already in a cell stay in front of the new ones.
void ReadTable(TIndex& X, std::string_view Text) {
  for (std::string_view line : Split(Text, '\n')) {
    // The text of a table starts with a line break right after the opening bracket and has empty
    // lines between its blocks and at its end; they all arrive here as empty lines.
    if (line.empty()) continue;
    std::vector<std::string_view> f;
    // Several spaces in a row give empty pieces, which are dropped, so columns may be padded with
    // spaces. For the same reason a column cannot be left blank.
    for (std::string_view w : Split(line, ' '))
      if (!w.empty()) f.push_back(w);
    // A row with fewer than the seven columns is passed over without a message. When an added
    // instruction does not appear, a forgotten dash in its row is the first thing to look for.
    if (f.size() < 7) continue;
    const TMap map = MapOf(f[0]);
    const std::vector<std::string_view> opRange = Split(f[1], '-');
    // Both ends of a range are included: "70-7F" gives 112 to 127 and thus 16 opcodes. A single
    // opcode is a range whose two ends are the same, which the selection loop below tests for.
    const int first = Hex(opRange[0]), last = opRange.size() > 1 ? Hex(opRange[1]) : first;
    // Only commas separate the names. A bar stays within the name: "cbw|cwde|cdqe" is one mnemonic
    // for the one opcode 98 and is stored with its bars for the user of the row to choose from.
    const std::vector<std::string_view> names = Split(f[4], ',');
    // Here the bars do separate: they part the operand lists of successive opcodes or selections,
    // and the commas within each list are split later. "Eb,Gb|Ev,Gv" is two lists of two operands.
    const std::vector<std::string_view> opsAlt = Split(f[5], '|');
    // The dash is turned into an empty text, which yields no flags. The value is worked out once
    // and given to all forms of the row.
    const uint64_t flags = FlagsOf(f[6] == "-" ? "" : f[6]);
    // The selection, possibly a range of reg fields or of ModRM bytes.
    std::string_view sel = f[3];
    // The part of the selection that is common to the whole row, memory or register. Each form
    // copies it below and adds its own reg field or exact byte.
    TSelect base;
    // -1 means that the row selects neither by the reg field nor by the whole byte. 0 cannot serve
    // for that, because /0 is a real selection.
    int selFirst = -1, selLast = -1;
    bool exact = false;
    // The comma joins two statements under one condition: note the form, then remove its letter,
    // so that "m/4" goes on as "/4" and is read like a selection without a letter. Mod 0 is the
    // mark for memory and 3 is the register value of the mod field.
    if (sel[0] == 'm') base.Mod = 0, sel.remove_prefix(1);
    else if (sel[0] == 'r') base.Mod = 3, sel.remove_prefix(1);
    // The text may be empty by now, as it is for a plain "m" or "r", so it must be tested before
    // its first character is read. A dash matches neither branch and leaves selFirst at -1.
    if (!sel.empty() && sel[0] == '/') {
      const std::vector<std::string_view> r = Split(sel.substr(1), '-');
      // The reg field has three bits, so one decimal digit for each end is enough: "/2-7" gives 2
      // and 7.
      selFirst = r[0][0] - '0';
      selLast = r.size() > 1 ? r[1][0] - '0' : selFirst;
    } else if (!sel.empty() && sel[0] == '=') {
      const std::vector<std::string_view> r = Split(sel.substr(1), '-');
      // Whole ModRM bytes are written in hex, and a range goes up by one: "=E8-EE" covers the
      // seven bytes 232 to 238. Bytes that are further apart need rows of their own, as with the
      // eight tilezero rows from C0 to F8 in steps of 8.
      selFirst = Hex(r[0]);
      selLast = r.size() > 1 ? Hex(r[1]) : selFirst;
      // Tells the loop below that its number is a complete ModRM byte and not a reg field; without
      // this mark a value read from "=C1" would be cut down to the small type of the reg field.
      exact = true;
    }
    // The prefixes for which the row is to be entered. It has one element except for MX rows,
    // which give two forms for each opcode and selection.
    std::vector<TPrefix> prefixes;
    bool mx = false;
    // A dash asks for no mandatory prefix, which is not the same as the star that accepts any.
    // Each text other than the five tested here is handled as MX, so a misspelt prefix would
    // create a pair of forms.
    if (f[2] == "-") prefixes = {kPfxNone};
    else if (f[2] == "66") prefixes = {kPfx66};
    else if (f[2] == "F3") prefixes = {kPfxF3};
    else if (f[2] == "F2") prefixes = {kPfxF2};
    else if (f[2] == "*") prefixes = {kPfxAny};
    else prefixes = {kPfxNone, kPfx66}, mx = true;
    // Counts the forms of the row across both loops, starting at 0 wherever the ranges start. It
    // is the position in the list of names and in the list of operands. For "/2-7
    // not,neg,mul,imul,div,idiv", /5 is the fourth pass, so position 3, and gives imul.
    int n = 0;
    // The counter is an int so that a range ending at FF can finish: after 255 comes 256, which
    // ends the loop, where a byte would start again at 0.
    for (int op = first; op <= last; ++op) {
      // A range of opcodes takes one selection; a range of selections one opcode.
      const int selA = selFirst;
      // With several opcodes only the first selection is used, for each of them, so names are
      // handed out by opcode and not by reg field. With one opcode the whole range of selections
      // is run through, and the names go by selection.
      const int selB = selFirst < 0 ? -1 : (first == last ? selLast : selFirst);
      // Without a selection both ends are -1, and the body runs exactly once with s = -1, which
      // leaves the Reg and Exact fields below untouched.
      for (int s = selA; s <= selB; ++s) {
        // Advanced here and not in the prefix loop, so the MMX and the SSE form of an MX row
        // receive the same name and the same operand list.
        const std::size_t k = static_cast<std::size_t>(n++);
        // Once the names run out, the last one goes on being used, which is how one name serves a
        // whole range: "50-57 push" gives push eight times. Split returns at least one piece, so
        // size() - 1 cannot wrap around.
        const std::string_view name = names[std::min(k, names.size() - 1)];
        // Held at the last entry in the same way, but apart from the names. Row 00-05 has one name
        // and six operand lists, so opcode 02 is position 2 and reads add Gb,Eb; row 58-59 with F3
        // has two names and one list, so 59 reads mulss Vx,Wd.
        const std::string_view ops = opsAlt[std::min(k, opsAlt.size() - 1)];
        for (TPrefix p : prefixes) {
          // A fresh row in each pass, since the one before was moved away in AddRow and its
          // operands must not be carried over.
          TOpRow row;
          row.Mnemonic = name;
          // Without this test the dash itself would be stored as an operand, because Split returns
          // it as a piece. A form such as cpuid must keep an empty operand list.
          if (ops != "-")
            for (std::string_view o : Split(ops, ',')) row.Operands.push_back(mx ? MxForm(o, p == kPfx66) : o);
          // Has to come before the next lines, which put their own values over the common part.
          row.Select = base;
          // An exact byte also fixes the register form: the ModRM bytes selected in this way in
          // the tables are C0 or higher, so their two top bits are 3. It is held in 16 bits
          // because values up to 255 and a negative value for unset would not fit into 8 signed
          // bits; the reg field, at most 7, does fit.
          if (exact && s >= 0) row.Select.Exact = static_cast<int16_t>(s), row.Select.Mod = 3;
          else if (s >= 0) row.Select.Reg = static_cast<int8_t>(s);
          row.Prefix = p;
          row.Flags = flags;
          // Adds the ModRM mark, so operands and selection must be complete by now. The row is
          // used up by the move.
          AddRow(X, map, op, std::move(row));
        }
        if (s < 0) break;
      }
    }
  }
}

// Gives access to the parsed tables and builds them on the first call. Both public functions go
// through here, so no start-up call is needed, and it does not matter which of them is called
// first.
const TIndex& Index() {
  // The language runs the initialiser of a local static only once, even if several threads arrive
  // together; the others wait until the tables are complete. Later calls only read the pointer.
  static const TIndex* index = [] {
    // Created with new and not deleted: the arrays are too large to be good stack objects, and the
    // index stays usable for code that still runs while static objects are being destroyed at
    // exit.
    auto* x = new TIndex();
    // The Cyrix rows come first, so that under their name set they win.
    ReadTable(*x, kCyrixTable);
    // The order against the table before it matters, since both have rows for the same 0F opcodes:
    // 0F 50 lists paveb ahead of movmskps. The c flag on the Cyrix row is what allows a reader to
    // pass over it.
    ReadTable(*x, kTable);
    // This table fills only the VEX, EVEX and XOP maps, and the two before it none of these, so
    // its place in the order has no effect. Within it the order of the rows of one opcode is kept
    // as it is elsewhere.
    ReadTable(*x, kVexTable);
    return x;
  }();
  // The object does not move and is not changed after it has been built, so references into it
  // stay valid until the program ends.
  return *index;
}

}  // namespace

// Returns all forms of an opcode in table order, without choosing among them: the caller still has
// to compare prefix, selection and flags. An opcode without forms gives an empty list and not an
// error. Map must be a real map below kMapCount, as the index is not checked; the reference may be
// kept, since the lists do not change.
const std::vector<TOpRow>& OpRows(TMap Map, uint8_t Opcode) {
  return Index().Rows[static_cast<std::size_t>(Map) * 256 + Opcode];
}

// Says whether at least one form of the opcode reads a ModRM byte. The answer is given for the
// opcode and not for a form, because the selection tests fields of that very byte, so it is needed
// before a form can be picked. The ModRM mark of the single row gives the answer for the form once
// it is chosen; for 0F 37 the two differ when that form is getsec. An opcode without forms gives
// false.
bool OpNeedsModRM(TMap Map, uint8_t Opcode) { return Index().ModRM[static_cast<std::size_t>(Map) * 256 + Opcode]; }

}  // namespace qor::x86
