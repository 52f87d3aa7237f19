-- Wall decoration: a small jelly wall cube, raised by the wall builder.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{ __type__ = "CubeJellyCptGD" },
		{ __type__ = "JellyBounceCptGD" },
		{
			__type__ = "Skinned3DObjectCptGD",
			drawResourcePath = "assets3d/maze/cube.drc",
		},
	},
}
