package com.sun.tck.cldc.javatest.agent;

/** Stands for the CLDC test kit's agent, which a test-kit run of the CLDC kind starts. */
public class CldcAgent {
    public static void main(String[] args) {
        System.out.println("cldc agent ran with " + args.length + " arguments");
    }
}
