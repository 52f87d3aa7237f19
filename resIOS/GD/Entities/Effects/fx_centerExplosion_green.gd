-- Effect: the centre of an air strike explosion of the green player; its air strike removes it when the strike is over.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 0,
		},
		{ __type__ = "DrawableCptGD" },
	},
}
