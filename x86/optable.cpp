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
//   v vvvv unused
#include "x86/optable.h"

#include <array>

namespace qor::x86 {
namespace {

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

struct TIndex {
  std::array<std::vector<TOpRow>, kMapCount * 256> Rows;
  std::array<bool, kMapCount * 256> ModRM{};
};

std::vector<std::string_view> Split(std::string_view S, char Sep) {
  std::vector<std::string_view> out;
  std::size_t from = 0;
  while (true) {
    const std::size_t to = S.find(Sep, from);
    out.push_back(S.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from));
    if (to == std::string_view::npos) break;
    from = to + 1;
  }
  return out;
}

int Hex(std::string_view S) {
  int v = 0;
  for (char c : S) v = v * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  return v;
}

TMap MapOf(std::string_view M) {
  if (M == "1") return kMapOne;
  if (M == "F") return kMap0F;
  if (M == "38") return kMap0F38;
  if (M == "3A") return kMap0F3A;
  if (M == "FP") return kMapX87;
  if (M == "3D") return kMap3DNow;
  if (M == "V1") return kMapVex1;
  if (M == "V2") return kMapVex2;
  if (M == "V3") return kMapVex3;
  if (M == "X8") return kMapXop8;
  if (M == "X9") return kMapXop9;
  return kMapXopA;
}

uint32_t FlagsOf(std::string_view F) {
  uint32_t f = 0;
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
      case 'l': f |= kVexL0; break;
      case 'V': f |= kVexL1; break;
      case 'a': f |= kAddrSize; break;
      case 'c': f |= kCyrix; break;
      case 'C': f |= kNotCyrix; break;
      case 'o': f |= kOldName; break;
      case 'O': f |= kNotOld; break;
      case 'i': f |= kInvalid64; break;
      case '6': f |= kOnly64; break;
      case 'w': f |= kW0; break;
      case 'W': f |= kW1; break;
      case 'v': f |= kNoVvvv; break;
      default: break;
    }
  }
  return f;
}

// Operand kinds that read the ModRM byte.
bool UsesModRM(std::string_view Op) {
  if (Op.empty() || Op[0] == '=' || Op == "Pz" || Op == "Pb") return false;
  return std::string_view("EGMRSCDPQNVWUBF").find(Op[0]) != std::string_view::npos;
}

void AddRow(TIndex& X, TMap Map, int Op, TOpRow Row) {
  for (std::string_view o : Row.Operands)
    if (UsesModRM(o)) Row.ModRM = true;
  if (Row.Select.Reg >= 0 || Row.Select.Mod >= 0 || Row.Select.Exact >= 0 || Map == kMapX87) Row.ModRM = true;
  const std::size_t k = static_cast<std::size_t>(Map) * 256 + static_cast<std::size_t>(Op);
  if (Row.ModRM) X.ModRM[k] = true;
  X.Rows[k].push_back(std::move(Row));
}

// The MMX form of an operand kind of an MX row, or its SSE form.
std::string_view MxForm(std::string_view Op, bool Sse) {
  if (Op == "P") return Sse ? "Vx" : "Pq";
  if (Op == "Q") return Sse ? "Wx" : "Qq";
  if (Op == "Qd") return Sse ? "Wx" : "Qd";
  if (Op == "N") return Sse ? "Ux" : "Nq";
  return Op;
}

void ReadTable(TIndex& X, std::string_view Text) {
  for (std::string_view line : Split(Text, '\n')) {
    if (line.empty()) continue;
    std::vector<std::string_view> f;
    for (std::string_view w : Split(line, ' '))
      if (!w.empty()) f.push_back(w);
    if (f.size() < 7) continue;
    const TMap map = MapOf(f[0]);
    const std::vector<std::string_view> opRange = Split(f[1], '-');
    const int first = Hex(opRange[0]), last = opRange.size() > 1 ? Hex(opRange[1]) : first;
    const std::vector<std::string_view> names = Split(f[4], ',');
    const std::vector<std::string_view> opsAlt = Split(f[5], '|');
    const uint32_t flags = FlagsOf(f[6] == "-" ? "" : f[6]);
    // The selection, possibly a range of reg fields or of ModRM bytes.
    std::string_view sel = f[3];
    TSelect base;
    int selFirst = -1, selLast = -1;
    bool exact = false;
    if (sel[0] == 'm') base.Mod = 0, sel.remove_prefix(1);
    else if (sel[0] == 'r') base.Mod = 3, sel.remove_prefix(1);
    if (!sel.empty() && sel[0] == '/') {
      const std::vector<std::string_view> r = Split(sel.substr(1), '-');
      selFirst = r[0][0] - '0';
      selLast = r.size() > 1 ? r[1][0] - '0' : selFirst;
    } else if (!sel.empty() && sel[0] == '=') {
      const std::vector<std::string_view> r = Split(sel.substr(1), '-');
      selFirst = Hex(r[0]);
      selLast = r.size() > 1 ? Hex(r[1]) : selFirst;
      exact = true;
    }
    std::vector<TPrefix> prefixes;
    bool mx = false;
    if (f[2] == "-") prefixes = {kPfxNone};
    else if (f[2] == "66") prefixes = {kPfx66};
    else if (f[2] == "F3") prefixes = {kPfxF3};
    else if (f[2] == "F2") prefixes = {kPfxF2};
    else if (f[2] == "*") prefixes = {kPfxAny};
    else prefixes = {kPfxNone, kPfx66}, mx = true;
    int n = 0;
    for (int op = first; op <= last; ++op) {
      // A range of opcodes takes one selection; a range of selections one opcode.
      const int selA = selFirst;
      const int selB = selFirst < 0 ? -1 : (first == last ? selLast : selFirst);
      for (int s = selA; s <= selB; ++s) {
        const std::size_t k = static_cast<std::size_t>(n++);
        const std::string_view name = names[std::min(k, names.size() - 1)];
        const std::string_view ops = opsAlt[std::min(k, opsAlt.size() - 1)];
        for (TPrefix p : prefixes) {
          TOpRow row;
          row.Mnemonic = name;
          if (ops != "-")
            for (std::string_view o : Split(ops, ',')) row.Operands.push_back(mx ? MxForm(o, p == kPfx66) : o);
          row.Select = base;
          if (exact && s >= 0) row.Select.Exact = static_cast<int16_t>(s), row.Select.Mod = 3;
          else if (s >= 0) row.Select.Reg = static_cast<int8_t>(s);
          row.Prefix = p;
          row.Flags = flags;
          AddRow(X, map, op, std::move(row));
        }
        if (s < 0) break;
      }
    }
  }
}

const TIndex& Index() {
  static const TIndex* index = [] {
    auto* x = new TIndex();
    // The Cyrix rows come first, so that under their name set they win.
    ReadTable(*x, kCyrixTable);
    ReadTable(*x, kTable);
    return x;
  }();
  return *index;
}

}  // namespace

const std::vector<TOpRow>& OpRows(TMap Map, uint8_t Opcode) {
  return Index().Rows[static_cast<std::size_t>(Map) * 256 + Opcode];
}

bool OpNeedsModRM(TMap Map, uint8_t Opcode) { return Index().ModRM[static_cast<std::size_t>(Map) * 256 + Opcode]; }

}  // namespace qor::x86
